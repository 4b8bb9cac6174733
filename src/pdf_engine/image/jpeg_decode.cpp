/*
 * Decodes in-memory JPEG data to grey or RGB through libjpeg. read_header, start and read_rows
 * must run in that order on one Decompressor; they return false when libjpeg fails, and the caller
 * then throws with the saved message. decode_jpeg checks the size and allocates between these
 * steps, outside the functions that libjpeg may jump out of. Four-component images are decoded to
 * CMYK and converted afterwards.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/image/codecs.h"
#include "pdf_engine/image/jpeg_error.h"

namespace rz::engine::codecs {
namespace {

// Owns the decompressor so every exit, thrown or not, releases libjpeg's memory.
struct Decompressor {
  jpeg_decompress_struct info{};
  JpegErrorManager errors{};
  Decompressor() {
    info.err = install_jpeg_errors(errors);
    jpeg_create_decompress(&info);
  }
  // info.err points into this same object, so a copy would report its errors to the original.
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  ~Decompressor() { jpeg_destroy_decompress(&info); }
};

[[noreturn]] void fail(const Decompressor& d) {
  throw EngineError::image(std::string("JPEG decode error: ") + d.errors.message);
}

// The functions holding a setjmp point keep only trivial locals.
bool read_header(Decompressor* d, Input data) {
  // A jump point is valid only while the function that set it is running, so start and read_rows
  // each set their own.
  if (setjmp(d->errors.jump)) return false;
  // libjpeg keeps this pointer without copying, so the data must stay alive until the last row is
  // read.
  jpeg_mem_src(&d->info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&d->info, TRUE);
  return true;
}

bool start(Decompressor* d) {
  if (setjmp(d->errors.jump)) return false;
  const int components = d->info.num_components;
  if (components == 1) {
    d->info.out_color_space = JCS_GRAYSCALE;
  } else if (components == 4) {
    // libjpeg does not convert four-component data to RGB itself; cmyk_to_rgb does that later.
    d->info.out_color_space = JCS_CMYK;
  } else {
    d->info.out_color_space = JCS_RGB;
  }
  jpeg_start_decompress(&d->info);
  return true;
}

bool read_rows(Decompressor* d, std::uint8_t* pixels, std::size_t stride) {
  if (setjmp(d->errors.jump)) return false;
  while (d->info.output_scanline < d->info.output_height) {
    // jpeg_read_scanlines advances output_scanline, which therefore serves as both loop counter
    // and row index.
    JSAMPROW row = pixels + stride * d->info.output_scanline;
    if (jpeg_read_scanlines(&d->info, &row, 1) != 1) break;
  }
  jpeg_finish_decompress(&d->info);
  return true;
}

// Adobe writes CMYK inverted (0 means full ink); other writers store it plain.
void cmyk_to_rgb(const std::uint8_t* cmyk, std::uint8_t* rgb, std::size_t count, bool inverted) {
  for (std::size_t i = 0; i < count; ++i, cmyk += 4, rgb += 3) {
    // k and v measure light, not ink. Plain CMYK 0, 128, 255, 0 gives k = 255 and v = 255, 127, 0,
    // which is also the RGB result.
    unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
    for (int c = 0; c < 3; ++c) {
      unsigned v = inverted ? cmyk[c] : 255u - cmyk[c];
      rgb[c] = static_cast<std::uint8_t>((v * k + 127) / 255);
    }
  }
}

}  // namespace

DecodedImage decode_jpeg(Input data) {
  Decompressor d;
  if (!read_header(&d, data)) fail(d);
  // Checked before start, because jpeg_start_decompress allocates working memory that depends on
  // the image size.
  check_image_size(d.info.image_width, d.info.image_height);
  if (!start(&d)) fail(d);

  DecodedImage out;
  out.format = ImageFormat::Jpeg;
  out.jpeg_components = d.info.num_components;
  out.width = d.info.output_width;
  out.height = d.info.output_height;
  const bool cmyk = d.info.out_color_space == JCS_CMYK;
  out.layout = d.info.output_components == 1 ? PixelLayout::Gray : PixelLayout::Rgb;
  const std::size_t decoded_channels = static_cast<std::size_t>(d.info.output_components);
  // The stride is computed from the channel count, so a mismatch would let rows run past their
  // place in the buffer.
  if (decoded_channels != (cmyk ? 4u : static_cast<std::size_t>(out.channels()))) {
    throw EngineError::image("JPEG decode error: unsupported colour layout");
  }
  const std::size_t pixel_count = std::size_t{out.width} * out.height;
  if (!cmyk) {
    out.pixels.resize(pixel_count * decoded_channels);
    if (!read_rows(&d, out.pixels.data(), std::size_t{out.width} * decoded_channels)) fail(d);
    return out;
  }
  std::vector<std::uint8_t> ink(pixel_count * 4);
  if (!read_rows(&d, ink.data(), std::size_t{out.width} * 4)) fail(d);
  out.pixels.resize(pixel_count * 3);
  cmyk_to_rgb(ink.data(), out.pixels.data(), pixel_count, d.info.saw_Adobe_marker);
  return out;
}

Header jpeg_header(Input data) {
  Decompressor d;
  if (!read_header(&d, data)) fail(d);
  Header header;
  header.width = d.info.image_width;
  header.height = d.info.image_height;
  header.jpeg_components = d.info.num_components;
  return header;
}

}  // namespace rz::engine::codecs
