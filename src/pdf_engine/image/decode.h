#pragma once
// Entry points of the image codecs: PNG, JPEG, GIF (first frame), WebP (first
// frame of an animation) and BMP, decoded to 8-bit pixels. Every failure,
// including an image above kMaxImagePixels, is an EngineError::image carrying
// the codec's message; nothing is allocated for a size the cap refuses.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pdf_engine/image/image.h"

namespace rz::engine {

// The format the leading bytes announce, if any.
std::optional<ImageFormat> sniff_image_format(std::span<const std::uint8_t> data);

// The format a file name's extension names (case-insensitive): png; jpg, jpeg,
// jpe, jfif; gif; webp; bmp, dib. Nothing for other or missing extensions.
std::optional<ImageFormat> image_format_from_extension(std::string_view path);

// Format recognised from the content.
DecodedImage decode_image_bytes(std::span<const std::uint8_t> data);

// Decoded with the given format's decoder, whatever the content says.
DecodedImage decode_image_as(std::span<const std::uint8_t> data, ImageFormat format);

// Reads the file and decodes it with the decoder its extension names; an
// unreadable file or an unknown extension is an EngineError::image as well.
// A JPEG comes turned as its Exif orientation asks, as image viewers show it.
DecodedImage open_image_file(const std::string& path);

// Pixel size and, for JPEG, the component count, read from the headers only
// (no pixel data is decoded, and the size cap is not applied).
struct ImageInfo {
  ImageFormat format = ImageFormat::Png;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int jpeg_components = 0;
};
ImageInfo read_image_info(std::span<const std::uint8_t> data);

}  // namespace rz::engine
