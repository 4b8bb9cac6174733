/*
 * Compresses a grey or RGB image into JPEG bytes with libjpeg. encode_jpeg checks the buffer,
 * layout and dimensions before the library is involved; compress then runs the whole libjpeg
 * sequence under one setjmp point and reports failure as false. Compressor owns the library state
 * and the output buffer for both outcomes.
 */
#include <cstdlib>
#include <string>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/image/encode.h"
#include "pdf_engine/image/jpeg_error.h"

namespace rz::engine {
namespace {

using codecs::JpegErrorManager;

struct Compressor {
  jpeg_compress_struct info{};
  JpegErrorManager errors{};
  // Allocated by libjpeg with malloc, hence std::free in the destructor. jpeg_finish_compress
  // stores the final address and length.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  Compressor() {
    info.err = codecs::install_jpeg_errors(errors);
    jpeg_create_compress(&info);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  ~Compressor() {
    jpeg_destroy_compress(&info);
    std::free(buffer);
  }
};

// Holds the setjmp point, so only trivial locals live here.
bool compress(Compressor* c, const DecodedImage* image, int quality) {
  if (setjmp(c->errors.jump)) return false;
  jpeg_mem_dest(&c->info, &c->buffer, &c->size);
  c->info.image_width = image->width;
  c->info.image_height = image->height;
  c->info.input_components = image->channels();
  c->info.in_color_space = image->layout == PixelLayout::Gray ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so the input fields come first; the quality comes
  // after, or the defaults would overwrite it.
  jpeg_set_defaults(&c->info);
  jpeg_set_quality(&c->info, quality, TRUE);
  jpeg_start_compress(&c->info, TRUE);
  const std::size_t stride = std::size_t{image->width} * static_cast<std::size_t>(image->channels());
  while (c->info.next_scanline < c->info.image_height) {
    // The row type is not const, but the compressor only reads from it.
    JSAMPROW row = const_cast<JSAMPROW>(image->pixels.data() + stride * c->info.next_scanline);
    jpeg_write_scanlines(&c->info, &row, 1);
  }
  jpeg_finish_compress(&c->info);
  return true;
}

}  // namespace

Bytes encode_jpeg(const DecodedImage& image, int quality) {
  check_pixel_buffer(image);
  if (image.layout != PixelLayout::Gray && image.layout != PixelLayout::Rgb) {
    throw EngineError::image("JPEG encode error: JPEG cannot store transparency");
  }
  if (image.width > JPEG_MAX_DIMENSION || image.height > JPEG_MAX_DIMENSION) {
    throw EngineError::image("JPEG encode error: the image is wider or taller than " +
                             std::to_string(JPEG_MAX_DIMENSION) + " pixels");
  }
  Compressor c;
  if (!compress(&c, &image, quality < 1 ? 1 : quality > 100 ? 100 : quality)) {
    throw EngineError::image(std::string("JPEG encode error: ") + c.errors.message);
  }
  // The bytes are copied out before the destructor of c frees the buffer.
  return Bytes(c.buffer, c.buffer + c.size);
}

}  // namespace rz::engine
