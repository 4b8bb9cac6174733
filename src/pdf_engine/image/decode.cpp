/*
 * Picks a codec for encoded image bytes and runs it. The format comes from the leading bytes or,
 * for a file opened by path, from the extension alone; decode_image_as then calls the matching
 * decoder, while read_image_info calls the header readers instead. Only open_image_file goes on to
 * apply the Exif orientation, so pixels decoded from bytes and the sizes in ImageInfo are as
 * stored.
 */
#include "pdf_engine/image/decode.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/image/codecs.h"
#include "pdf_engine/image/orientation.h"

namespace rz::engine {
namespace {

bool starts_with(std::span<const std::uint8_t> data, std::size_t at, std::string_view text) {
  // The length test comes first so that memcmp stays inside the data; input that is too short
  // simply does not match.
  return data.size() >= at + text.size() && std::memcmp(data.data() + at, text.data(), text.size()) == 0;
}

ImageFormat require_format(std::span<const std::uint8_t> data) {
  if (auto format = sniff_image_format(data)) return *format;
  throw EngineError::image("The image format could not be determined");
}

}  // namespace

std::optional<ImageFormat> sniff_image_format(std::span<const std::uint8_t> data) {
  // A literal becomes a string_view only up to its first zero byte. None of these signatures holds
  // one; one that did would be cut short.
  if (starts_with(data, 0, "\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
  if (starts_with(data, 0, "\xFF\xD8\xFF")) return ImageFormat::Jpeg;
  if (starts_with(data, 0, "GIF87a") || starts_with(data, 0, "GIF89a")) return ImageFormat::Gif;
  // RIFF is a container that other formats use too, so the type at offset 8 must match as well.
  // Bytes 4 to 7 hold a size and are not looked at.
  if (starts_with(data, 0, "RIFF") && starts_with(data, 8, "WEBP")) return ImageFormat::WebP;
  if (starts_with(data, 0, "BM")) return ImageFormat::Bmp;
  return std::nullopt;
}

std::optional<ImageFormat> image_format_from_extension(std::string_view path) {
  // Cutting at the last slash first keeps a dot in a directory name from counting: "a.png/scan"
  // has no extension.
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string ext(name.substr(dot + 1));
  // The unsigned char parameter matters, since std::tolower is undefined for the negative values a
  // plain char can hold.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "png") return ImageFormat::Png;
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jfif") return ImageFormat::Jpeg;
  if (ext == "gif") return ImageFormat::Gif;
  if (ext == "webp") return ImageFormat::WebP;
  if (ext == "bmp" || ext == "dib") return ImageFormat::Bmp;
  return std::nullopt;
}

DecodedImage decode_image_as(std::span<const std::uint8_t> data, ImageFormat format) {
  switch (format) {
    case ImageFormat::Png: return codecs::decode_png(data);
    case ImageFormat::Jpeg: return codecs::decode_jpeg(data);
    case ImageFormat::Gif: return codecs::decode_gif(data);
    case ImageFormat::WebP: return codecs::decode_webp(data);
    case ImageFormat::Bmp: return codecs::decode_bmp(data);
  }
  throw EngineError::image("Unknown image format");
}

DecodedImage decode_image_bytes(std::span<const std::uint8_t> data) {
  return decode_image_as(data, require_format(data));
}

DecodedImage open_image_file(const std::string& path) {
  const auto format = image_format_from_extension(path);
  if (!format) {
    throw EngineError::image("The file extension of \"" + path + "\" does not name a supported image format");
  }
  Bytes data;
  try {
    data = read_whole_file(path);
  } catch (const EngineError& error) {
    // Rethrown with the same message so that callers get one kind of error for reading and
    // decoding.
    throw EngineError::image(error.message());
  }
  // The encoded bytes are still needed after decoding, because the orientation is read from them.
  return upright(decode_image_as(data, *format), data);
}

ImageInfo read_image_info(std::span<const std::uint8_t> data) {
  ImageInfo info;
  info.format = require_format(data);
  codecs::Header header;
  switch (info.format) {
    case ImageFormat::Png: header = codecs::png_header(data); break;
    case ImageFormat::Jpeg: header = codecs::jpeg_header(data); break;
    case ImageFormat::Gif: header = codecs::gif_header(data); break;
    case ImageFormat::WebP: header = codecs::webp_header(data); break;
    case ImageFormat::Bmp: header = codecs::bmp_header(data); break;
  }
  info.width = header.width;
  info.height = header.height;
  info.jpeg_components = header.jpeg_components;
  return info;
}

}  // namespace rz::engine
