// Each format decodes to the pixels that were encoded, with the layout the
// file's content calls for.

#include <gtest/gtest.h>

#include <cstdlib>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/image/convert.h"
#include "pdf_engine/image/decode.h"
#include "pdf_engine/image/encode.h"
#include "support/image_fixtures.h"

namespace rz::engine {
namespace {

using test::pattern_image;

// Largest difference between two samples at the same position. Buffers of unequal length already
// fail the calling test here, and the loop then stops at the shorter one so that it never reads
// past an end.
int max_difference(const Bytes& a, const Bytes& b) {
  EXPECT_EQ(a.size(), b.size());
  int worst = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
  return worst;
}

TEST(ImageFormats, PngRoundTripsEveryLayoutExactly) {
  for (PixelLayout layout :
       {PixelLayout::Gray, PixelLayout::GrayAlpha, PixelLayout::Rgb, PixelLayout::Rgba}) {
    SCOPED_TRACE(static_cast<int>(layout));
    const DecodedImage source = pattern_image(37, 23, layout);
    const DecodedImage decoded = decode_image_bytes(encode_png(source));
    EXPECT_EQ(decoded.format, ImageFormat::Png);
    EXPECT_EQ(decoded.layout, layout);
    EXPECT_EQ(decoded.width, 37u);
    EXPECT_EQ(decoded.height, 23u);
    // The component count belongs to JPEG files, so it must be 0 for a PNG.
    EXPECT_EQ(decoded.jpeg_components, 0);
    EXPECT_EQ(decoded.pixels, source.pixels);
  }
}

TEST(ImageFormats, JpegDecodesColourAndGreyWithTheirComponentCount) {
  struct Case {
    PixelLayout layout;
    int components;
  };
  for (Case c : {Case{PixelLayout::Rgb, 3}, Case{PixelLayout::Gray, 1}}) {
    // Only the size and buffer length of the pattern are used; its samples are replaced by values
    // from 100 to 106.
    DecodedImage source = pattern_image(40, 30, c.layout);
    // Smooth content so quality 100 stays close to the source.
    for (std::size_t i = 0; i < source.pixels.size(); ++i)
      source.pixels[i] = static_cast<std::uint8_t>(100 + i % 7);
    const Bytes jpeg = encode_jpeg(source, 100);
    const DecodedImage decoded = decode_image_bytes(jpeg);
    EXPECT_EQ(decoded.format, ImageFormat::Jpeg);
    EXPECT_EQ(decoded.layout, c.layout);
    EXPECT_EQ(decoded.jpeg_components, c.components);
    // JPEG is lossy even at quality 100, so samples may be off by up to 8.
    EXPECT_LE(max_difference(decoded.pixels, source.pixels), 8);

    const ImageInfo info = read_image_info(jpeg);
    EXPECT_EQ(info.format, ImageFormat::Jpeg);
    EXPECT_EQ(info.width, 40u);
    EXPECT_EQ(info.height, 30u);
    EXPECT_EQ(info.jpeg_components, c.components);
  }
}

// The four pixels are cyan, black, white and magenta. With inverted inks, each colour is its ink
// times K over 255: black is 255 * 0 / 255 = 0 in all three channels. The component count stays 4
// because it describes the file, while layout describes the decoded pixels.
TEST(ImageFormats, AdobeCmykJpegBecomesRgb) {
  // Stored inverted: cyan is C=0 with no other ink (255), black is K=0.
  const Bytes cmyk = {0, 255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 255, 255, 0, 255, 255};
  const DecodedImage decoded = decode_image_bytes(test::encode_cmyk_jpeg(4, 1, cmyk));
  EXPECT_EQ(decoded.jpeg_components, 4);
  ASSERT_EQ(decoded.layout, PixelLayout::Rgb);
  const Bytes expected = {0, 255, 255, 0, 0, 0, 255, 255, 255, 255, 0, 255};
  EXPECT_LE(max_difference(decoded.pixels, expected), 6);
}

// A 5 x 11 frame that fills its canvas. Row 0 holds the indices 0 1 2 3 0 and row 1 holds 2 3 0 1
// 2, so neighbouring rows differ, and interlaced rows left in stored order would be noticed.
// Eleven rows are enough to give each of the four interlace passes at least one.
test::GifSpec small_gif() {
  test::GifSpec spec;
  spec.screen_width = spec.width = 5;
  spec.screen_height = spec.height = 11;
  spec.palette = {{{0, 0, 0}}, {{255, 0, 0}}, {{0, 255, 0}}, {{0, 0, 255}}};
  for (int i = 0; i < 55; ++i) spec.indices.push_back(static_cast<std::uint8_t>((i / 5 + i) % 4));
  return spec;
}

// The expected pixels: each index looked up in the palette, in display order whether or not the
// file is interlaced. Every index must be below the palette size, as nothing checks it.
Bytes gif_rgb(const test::GifSpec& spec) {
  Bytes rgb;
  for (std::uint8_t index : spec.indices)
    rgb.insert(rgb.end(), spec.palette[index].begin(), spec.palette[index].end());
  return rgb;
}

TEST(ImageFormats, GifFirstFrameDecodesPlainAndInterlaced) {
  for (bool interlace : {false, true}) {
    test::GifSpec spec = small_gif();
    spec.interlace = interlace;
    spec.second_frame = true;  // must not show through
    const DecodedImage decoded = decode_image_bytes(test::encode_gif(spec));
    EXPECT_EQ(decoded.format, ImageFormat::Gif);
    ASSERT_EQ(decoded.layout, PixelLayout::Rgb);
    EXPECT_EQ(decoded.width, 5u);
    EXPECT_EQ(decoded.height, 11u);
    EXPECT_EQ(decoded.pixels, gif_rgb(spec)) << "interlace " << interlace;
  }
}

// Both causes of alpha 0 are tested together: pixels with the transparent index and canvas columns
// outside the frame. Row 0 must give 255 255 0 255 255 0 0.
TEST(ImageFormats, GifTransparencyAndUncoveredCanvasAreAlpha) {
  test::GifSpec spec = small_gif();
  spec.transparent = 2;
  spec.screen_width = 7;  // two columns the frame does not cover
  const DecodedImage decoded = decode_image_bytes(test::encode_gif(spec));
  ASSERT_EQ(decoded.layout, PixelLayout::Rgba);
  ASSERT_EQ(decoded.width, 7u);
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 7; ++x) {
      // Decoded rows are 7 pixels wide while the rows of spec.indices are 5, so the two lookups
      // use different strides.
      const std::uint8_t alpha = decoded.pixels[(y * 7 + x) * 4 + 3];
      // The x < 5 test must come first; without it, column 5 would read the first index of the
      // next row, or run past the end on the last row.
      const bool covered = x < 5 && spec.indices[y * 5 + x] != 2;
      EXPECT_EQ(alpha, covered ? 255 : 0) << x << "," << y;
    }
  }
  // The reported size is that of the canvas, not of the 5-pixel frame.
  const ImageInfo info = read_image_info(test::encode_gif(spec));
  EXPECT_EQ(info.width, 7u);
  EXPECT_EQ(info.height, 11u);
}

TEST(ImageFormats, WebpLosslessIsExactAndLossyIsClose) {
  // An encoder may discard the colour beneath alpha 0 even in lossless mode, which would break the
  // exact comparison. Setting the lowest bit turns 0 into 1 and changes other alphas by at most 1.
  DecodedImage rgba_source = pattern_image(19, 13, PixelLayout::Rgba);
  for (std::size_t i = 3; i < rgba_source.pixels.size(); i += 4)
    rgba_source.pixels[i] |= 1;  // keep every colour visible
  const DecodedImage rgba = rgba_source;
  const DecodedImage rgb = pattern_image(19, 13, PixelLayout::Rgb);
  for (const DecodedImage* source : {&rgb, &rgba}) {
    const DecodedImage decoded = decode_image_bytes(test::encode_webp(*source, true));
    EXPECT_EQ(decoded.format, ImageFormat::WebP);
    EXPECT_EQ(decoded.layout, source->layout);
    EXPECT_EQ(decoded.pixels, source->pixels);
  }
  DecodedImage flat = pattern_image(32, 32, PixelLayout::Rgb);
  // Every pixel becomes 200, 60, 60. A single flat colour loses little in lossy coding, so a limit
  // of 12 is enough.
  for (std::size_t i = 0; i < flat.pixels.size(); ++i) flat.pixels[i] = i % 3 == 0 ? 200 : 60;
  const DecodedImage lossy = decode_image_bytes(test::encode_webp(flat, false));
  EXPECT_EQ(lossy.layout, PixelLayout::Rgb);
  EXPECT_LE(max_difference(lossy.pixels, flat.pixels), 12);
}

// The second frame is plain white, so if it were shown or blended in, the patterned first frame
// would not match.
TEST(ImageFormats, AnimatedWebpGivesItsFirstFrame) {
  DecodedImage first = pattern_image(16, 8, PixelLayout::Rgba);
  for (std::size_t i = 3; i < first.pixels.size(); i += 4) first.pixels[i] = 255;
  DecodedImage second = first;
  for (auto& v : second.pixels) v = 255;
  const Bytes webp = test::encode_animated_webp({first, second});
  const DecodedImage decoded = decode_image_bytes(webp);
  EXPECT_EQ(decoded.width, 16u);
  EXPECT_EQ(decoded.height, 8u);
  ASSERT_EQ(decoded.layout, PixelLayout::Rgb);  // every pixel opaque
  // The source is Rgba and the result Rgb, so the alpha is dropped from the source before
  // comparing.
  EXPECT_EQ(decoded.pixels, image_to_rgb8(first).pixels);
}

}  // namespace
}  // namespace rz::engine
