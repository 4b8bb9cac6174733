/*
 * Decodes WebP data to 8-bit RGB or RGBA pixels, or reads just its size. Both entry points start
 * from the bitstream features, whose width and height are checked to be positive. A still image is
 * decoded straight into the result's own buffer, while an animation goes through libwebp's
 * animation decoder for its first frame. Failures are thrown as image errors that share one
 * prefix.
 */
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <string>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/image/codecs.h"

namespace rz::engine::codecs {
namespace {

const char* status_text(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OK: return "no error";
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "damaged or invalid bitstream";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
    case VP8_STATUS_SUSPENDED: return "decoding suspended";
    case VP8_STATUS_USER_ABORT: return "decoding aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "the data is truncated";
  }
  return "unknown error";
}

[[noreturn]] void fail(const std::string& message) {
  throw EngineError::image("WebP decode error: " + message);
}

// Parses the headers without decoding pixels. libwebp gives the sizes as signed ints, so refusing
// values below 1 is what keeps the callers' casts to unsigned exact.
WebPBitstreamFeatures read_features(Input data) {
  WebPBitstreamFeatures features{};
  const VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &features);
  if (status != VP8_STATUS_OK) fail(status_text(status));
  if (features.width <= 0 || features.height <= 0) fail("invalid image size");
  return features;
}

// Owns the libwebp animation decoder and deletes it on every way out; a copy would delete it
// twice. The decoder reads the input in place, so the bytes behind `data` must outlive it.
class AnimDecoder {
 public:
  AnimDecoder(Input data) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) fail("the decoder library is incompatible");
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    WebPData webp{data.data(), data.size()};
    decoder_ = WebPAnimDecoderNew(&webp, &options);
    if (decoder_ == nullptr) fail("damaged or invalid animation");
  }
  AnimDecoder(const AnimDecoder&) = delete;
  AnimDecoder& operator=(const AnimDecoder&) = delete;
  ~AnimDecoder() { WebPAnimDecoderDelete(decoder_); }
  WebPAnimDecoder* get() const { return decoder_; }

 private:
  WebPAnimDecoder* decoder_ = nullptr;
};

// An animation shows its first frame composed on the (transparent) canvas.
DecodedImage decode_first_frame(Input data, DecodedImage out) {
  AnimDecoder decoder(data);
  WebPAnimInfo info{};
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) fail("damaged or invalid animation");
  // The copy below measures the frame by `out`'s size, so a canvas of another size would be read
  // with the wrong length.
  if (info.canvas_width != out.width || info.canvas_height != out.height) fail("inconsistent canvas size");
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || frame == nullptr) {
    fail("damaged or invalid animation frame");
  }
  out.layout = PixelLayout::Rgba;
  // The frame's memory belongs to the decoder and goes away with it, hence the copy. At 4 bytes a
  // pixel, a 2 x 3 canvas gives 24 bytes.
  out.pixels.assign(frame, frame + std::size_t{out.width} * out.height * 4);
  drop_alpha_if_opaque(out);
  return out;
}

}  // namespace

DecodedImage decode_webp(Input data) {
  const WebPBitstreamFeatures features = read_features(data);
  // Comes before any pixel buffer is sized from these numbers.
  check_image_size(static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height));
  DecodedImage out;
  out.format = ImageFormat::WebP;
  out.width = static_cast<std::uint32_t>(features.width);
  out.height = static_cast<std::uint32_t>(features.height);
  if (features.has_animation) return decode_first_frame(data, std::move(out));

  out.layout = features.has_alpha ? PixelLayout::Rgba : PixelLayout::Rgb;
  const std::size_t stride = std::size_t{out.width} * static_cast<std::size_t>(out.channels());
  out.pixels.resize(stride * out.height);

  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) fail("the decoder library is incompatible");
  config.output.colorspace = features.has_alpha ? MODE_RGBA : MODE_RGB;
  // Makes libwebp write into `out.pixels` instead of a buffer of its own; stride and size give it
  // the bounds. An image 5 pixels wide has a stride of 20 with alpha and 15 without.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = out.pixels.data();
  config.output.u.RGBA.stride = static_cast<int>(stride);
  config.output.u.RGBA.size = out.pixels.size();
  const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
  // Leaves external memory alone, so the pixels survive; it runs before the status check to cover
  // failures as well.
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) fail(status_text(status));
  return out;
}

Header webp_header(Input data) {
  const WebPBitstreamFeatures features = read_features(data);
  Header header;
  header.width = static_cast<std::uint32_t>(features.width);
  header.height = static_cast<std::uint32_t>(features.height);
  return header;
}

}  // namespace rz::engine::codecs
