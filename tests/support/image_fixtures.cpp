/*
 * Produces image files in memory for decoder tests, from raw pixels or from a spec of header
 * fields. GIF, WebP and JPEG data go through giflib, libwebp and libjpeg, while BMP headers and
 * the Exif segment are laid down byte by byte. pattern_image supplies repeatable pixels, so a test
 * can compare a decoded result with its source. The GIF and WebP encoders report a failed library
 * call they check as a runtime_error naming the step.
 */
#include "support/image_fixtures.h"

#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <stdexcept>
#include <string>

namespace rz::test {

using engine::DecodedImage;
using engine::PixelLayout;

DecodedImage pattern_image(std::uint32_t width, std::uint32_t height, PixelLayout layout) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.layout = layout;
  const int channels = image.channels();
  // Widened to size_t before multiplying, so large dimensions do not wrap at 32 bits.
  image.pixels.resize(std::size_t{width} * height * static_cast<std::size_t>(channels));
  std::size_t i = 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        // Kept to the low 8 bits: x = 1, y = 2, channel 1 gives 37 + 182 + 53 = 272, stored as 16.
        // A step in x adds 37 and a step in y adds 91, neither a multiple of 256, so adjacent
        // pixels differ.
        image.pixels[i++] =
            static_cast<std::uint8_t>((x * 37 + y * 91 + static_cast<std::uint32_t>(c) * 53) & 0xFF);
      }
    }
  }
  return image;
}

namespace {

// The output callback of giflib: UserData is the Bytes object given to EGifOpen. Returning the
// full length reports success; a smaller count would count as a write error.
int write_to_bytes(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

void check(int result, const char* what) {
  if (result == GIF_ERROR) throw std::runtime_error(std::string("GIF fixture: ") + what);
}

void put_frame(GifFileType* gif, const GifSpec& spec, ColorMapObject* map,
               const std::vector<std::uint8_t>& indices) {
  // Transparency lives in a graphics control extension, which must come before the image it
  // applies to. The delay is in hundredths of a second, so 10 is 100 ms; without a transparent
  // index no delay is written either.
  if (spec.transparent >= 0) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.DelayTime = 10;
    gcb.TransparentColor = spec.transparent;
    GifByteType ext[4];
    const size_t len = EGifGCBToExtension(&gcb, ext);
    check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext), "extension");
  }
  check(EGifPutImageDesc(gif, spec.left, spec.top, spec.width, spec.height, spec.interlace, map), "image");
  std::vector<int> order;
  // EGifPutLine stores lines in the order they arrive, so the four interlace passes are worked out
  // here. A height of 10 gives rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
  if (spec.interlace) {
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int p = 0; p < 4; ++p)
      for (int r = start[p]; r < spec.height; r += step[p]) order.push_back(r);
  } else {
    for (int r = 0; r < spec.height; ++r) order.push_back(r);
  }
  for (int row : order) {
    // A copy, because EGifPutLine takes a pointer to mutable pixels. `indices` must hold width *
    // height entries.
    std::vector<GifPixelType> line(indices.begin() + row * spec.width,
                                   indices.begin() + (row + 1) * spec.width);
    check(EGifPutLine(gif, line.data(), spec.width), "line");
  }
}

}  // namespace

Bytes encode_gif(const GifSpec& spec) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write_to_bytes, &error);
  if (gif == nullptr) throw std::runtime_error("GIF fixture: open");
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(spec.palette.size()), nullptr);
  for (std::size_t i = 0; i < spec.palette.size(); ++i) {
    map->Colors[i] = GifColorType{spec.palette[i][0], spec.palette[i][1], spec.palette[i][2]};
  }
  // Selects GIF89a, the version that has extensions; it has to precede the screen descriptor,
  // since the file header is written with it.
  EGifSetGifVersion(gif, true);
  check(EGifPutScreenDesc(gif, spec.screen_width, spec.screen_height, 8, 0, map), "screen");
  // A null map makes the frame use the global palette written with the screen.
  put_frame(gif, spec, nullptr, spec.indices);
  if (spec.second_frame) put_frame(gif, spec, nullptr, std::vector<std::uint8_t>(spec.indices.size(), 0));
  // Closing writes the trailer byte, so `out` is complete only after this. The library keeps its
  // own copy of the palette, which leaves `map` to be freed here.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

Bytes encode_webp(const DecodedImage& image, bool lossless) {
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  const bool rgba = image.layout == PixelLayout::Rgba;
  // Rows are tightly packed, so the stride is just the width times the bytes per pixel.
  const int stride = w * image.channels();
  if (lossless) {
    size = rgba ? WebPEncodeLosslessRGBA(image.pixels.data(), w, h, stride, &data)
                : WebPEncodeLosslessRGB(image.pixels.data(), w, h, stride, &data);
  } else {
    size = rgba ? WebPEncodeRGBA(image.pixels.data(), w, h, stride, 90, &data)
                : WebPEncodeRGB(image.pixels.data(), w, h, stride, 90, &data);
  }
  // libwebp signals failure by a size of 0.
  if (size == 0) throw std::runtime_error("WebP fixture: encode");
  Bytes out(data, data + size);
  // The buffer belongs to libwebp's allocator and is released with its own function once copied.
  WebPFree(data);
  return out;
}

Bytes encode_animated_webp(const std::vector<DecodedImage>& frames) {
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  // The first frame sets the size for all the others; an empty list throws out_of_range here.
  const int w = static_cast<int>(frames.at(0).width), h = static_cast<int>(frames.at(0).height);
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(w, h, &options);
  int timestamp = 0;
  for (const DecodedImage& frame : frames) {
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    WebPPicture picture;
    WebPPictureInit(&picture);
    // Set before the import, so the pixels are kept as ARGB and not converted to YUV, which would
    // lose exact values despite lossless coding.
    picture.use_argb = 1;
    picture.width = w;
    picture.height = h;
    WebPPictureImportRGBA(&picture, frame.pixels.data(), w * 4);
    if (!WebPAnimEncoderAdd(encoder, &picture, timestamp, &config))
      throw std::runtime_error("WebP fixture: frame");
    WebPPictureFree(&picture);
    timestamp += 100;
  }
  // A null frame marks the end, and its timestamp gives the last frame its duration: two frames
  // start at 0 and 100 and end at 200.
  WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(encoder, &data)) throw std::runtime_error("WebP fixture: assemble");
  Bytes out(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return out;
}

namespace {
// BMP numbers are little-endian: the low byte goes first.
void put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
}  // namespace

Bytes build_bmp(const BmpSpec& spec) {
  Bytes header;
  // A 40-byte header has no room for colour masks, so they follow it and push the palette and
  // pixels back; longer headers hold them inside.
  const bool masks_after = spec.header_size == 40 && !spec.masks.empty();
  const std::uint32_t entry = spec.header_size == 12 ? 3 : 4;
  // Three masks after a 40-byte header put the pixels at 14 + 40 + 12 = 66; a 256-colour palette
  // without masks puts them at 14 + 40 + 1024 = 1078.
  const std::uint32_t offset = 14 + spec.header_size + (masks_after ? 4 * spec.masks.size() : 0) +
                               entry * static_cast<std::uint32_t>(spec.palette.size());
  header.push_back('B');
  header.push_back('M');
  put32(header, offset + static_cast<std::uint32_t>(spec.rows.size()));
  put32(header, 0);
  put32(header, offset);
  put32(header, spec.header_size);
  // The 12-byte header stores its dimensions in 16 bits and ends after the bit depth.
  if (spec.header_size == 12) {
    put16(header, static_cast<std::uint32_t>(spec.width));
    put16(header, static_cast<std::uint32_t>(spec.height));
    put16(header, 1);
    put16(header, spec.bits);
  } else {
    put32(header, static_cast<std::uint32_t>(spec.width));
    // A negative height goes in as two's complement, so -2 becomes 0xFFFFFFFE.
    put32(header, static_cast<std::uint32_t>(spec.height));
    put16(header, 1);
    put16(header, spec.bits);
    put32(header, spec.compression);
    put32(header, static_cast<std::uint32_t>(spec.rows.size()));
    put32(header, 2835);
    put32(header, 2835);
    put32(header, static_cast<std::uint32_t>(spec.palette.size()));
    put32(header, 0);
    if (masks_after) {
      for (std::uint32_t m : spec.masks) put32(header, m);
    } else {
      // Masks start right after the first 40 header bytes, and zeros fill the rest up to the
      // declared size. With 124 bytes and three masks the zeros run from file offset 66 to 138.
      for (std::size_t i = 0; i < spec.masks.size(); ++i) put32(header, spec.masks[i]);
      while (header.size() < 14 + spec.header_size) header.push_back(0);
    }
  }
  // Entries lose their reserved fourth byte when the header is the 12-byte one.
  for (const auto& colour : spec.palette) header.insert(header.end(), colour.begin(), colour.begin() + entry);
  header.insert(header.end(), spec.rows.begin(), spec.rows.end());
  return header;
}

}  // namespace rz::test

#include <jpeglib.h>

#include <cstdlib>

namespace rz::test {

Bytes encode_cmyk_jpeg(std::uint32_t width, std::uint32_t height, const Bytes& cmyk) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&info);
  // Stores the four components without conversion to YCCK, and has libjpeg write the Adobe marker.
  // The input colour space must be set before jpeg_set_defaults, which reads it.
  jpeg_set_colorspace(&info, JCS_CMYK);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < height) {
    // next_scanline moves on with each written row, so it also serves as the row index; `cmyk`
    // must hold width * height * 4 bytes.
    JSAMPROW row = const_cast<JSAMPROW>(cmyk.data() + std::size_t{info.next_scanline} * width * 4);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  // jpeg_mem_dest allocated this with malloc because it was given a null buffer; its final address
  // and size are known only after jpeg_finish_compress.
  std::free(buffer);
  return out;
}

Bytes with_exif_orientation(const Bytes& jpeg, int orientation, bool big_endian) {
  const auto u16 = [&](unsigned v) {
    return big_endian ? std::string{char(v >> 8), char(v & 255)} : std::string{char(v & 255), char(v >> 8)};
  };
  // Only for values below 65536: the upper half is written as zero.
  const auto u32 = [&](unsigned v) { return big_endian ? u16(0) + u16(v) : u16(v) + u16(0); };
  // A TIFF header whose directory starts at offset 8, holding one entry: tag 0x0112 (orientation),
  // type 3 (16-bit), count 1. The value takes two bytes and is padded to four; the closing zero
  // means no further directory.
  const std::string tiff = (big_endian ? std::string("MM") : std::string("II")) + u16(42) + u32(8) + u16(1) +
                           u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0) + u32(0);
  // The explicit length of 6 keeps the two zero bytes, at which a plain C string would stop.
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  // The segment length counts its own two bytes but not the marker: 6 + 26 + 2 = 34.
  const std::size_t length = payload.size() + 2;
  std::string segment = {char(0xFF), char(0xE1), char(length >> 8), char(length & 255)};
  segment += payload;
  // The first two bytes are the start-of-image marker, which must stay in front; the new segment
  // then precedes the other ones in the file.
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

}  // namespace rz::test
