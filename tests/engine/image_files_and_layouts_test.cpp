// Opening image files by extension, and the layout conversions callers use.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/image/convert.h"
#include "pdf_engine/image/decode.h"
#include "pdf_engine/image/encode.h"
#include "support/image_fixtures.h"

namespace rz::engine {
namespace {

// Gives each test a fresh temporary folder. Tests create their files through write, which records
// each path so that TearDown can empty the folder and remove it.
class ImageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string. dir_ is set
    // only after it succeeds; on failure it stays empty and the test body is not run.
    std::string pattern = temp_directory() + "/rz_image_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The files go first because rmdir removes only an empty folder. A test that makes a file
    // without write would leave the folder behind.
    for (const std::string& f : written_) std::remove(f.c_str());
    rmdir(dir_.c_str());
  }
  std::string write(const std::string& name, const Bytes& data) {
    const std::string path = dir_ + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a decoder opens the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
    written_.push_back(path);
    return path;
  }
  std::string dir_;
  std::vector<std::string> written_;
};

// Turns the outcome into a string that tests can compare. A file that opens gives "decoded", which
// matches none of the expected messages; an exception of another type passes through.
std::string image_error_of(const std::string& path) {
  try {
    open_image_file(path);
  } catch (const EngineError& e) {
    EXPECT_EQ(e.kind(), EngineError::Kind::Image);
    return e.message();
  }
  return "decoded";
}

// Letter case in the extension does not matter, and only the part after the last dot counts:
// dir.png.d.jfif is a JPEG.
TEST_F(ImageFiles, TheExtensionChoosesTheDecoder) {
  const Bytes png = encode_png(test::pattern_image(6, 4, PixelLayout::Rgb));
  const Bytes jpeg = encode_jpeg(test::pattern_image(6, 4, PixelLayout::Rgb));
  EXPECT_EQ(open_image_file(write("a.PNG", png)).format, ImageFormat::Png);
  EXPECT_EQ(open_image_file(write("b.jpeg", jpeg)).format, ImageFormat::Jpeg);
  EXPECT_EQ(open_image_file(write("c.JPG", jpeg)).width, 6u);
  EXPECT_EQ(open_image_file(write("dir.png.d.jfif", jpeg)).format, ImageFormat::Jpeg);

  // A PNG named .jpg goes to the JPEG decoder, which refuses it.
  EXPECT_NE(image_error_of(write("png-as.jpg", png)).find("JPEG decode error"), std::string::npos);
  // No extension, or an unknown one, is refused even for a valid image.
  EXPECT_NE(image_error_of(write("noextension", png)).find("does not name a supported image format"),
            std::string::npos);
  EXPECT_NE(image_error_of(write("x.tiff", png)).find("does not name a supported image format"),
            std::string::npos);
  // A missing file reports the system's reason as an image error.
  EXPECT_EQ(image_error_of(dir_ + "/missing.png"), "No such file or directory (os error 2)");
}

// The first pixel is grey 10 with alpha 0. Blending would change it, so getting 10, 10, 10 back
// shows that the alpha was simply dropped.
TEST(ImageLayouts, RgbDropsAlphaWithoutBlendingAndRgbaAddsOpaqueAlpha) {
  DecodedImage ga;
  ga.width = 2;
  ga.height = 1;
  ga.layout = PixelLayout::GrayAlpha;
  ga.pixels = {10, 0, 200, 128};

  const DecodedImage rgb = image_to_rgb8(ga);
  EXPECT_EQ(rgb.layout, PixelLayout::Rgb);
  EXPECT_EQ(rgb.pixels, (Bytes{10, 10, 10, 200, 200, 200}));

  const DecodedImage rgba = image_to_rgba8(ga);
  EXPECT_EQ(rgba.pixels, (Bytes{10, 10, 10, 0, 200, 200, 200, 128}));

  // Copying ga keeps the 2 x 1 size; the new buffer then needs one byte a pixel, so two bytes.
  DecodedImage grey = ga;
  grey.layout = PixelLayout::Gray;
  grey.pixels = {7, 9};
  EXPECT_EQ(image_to_rgba8(grey).pixels, (Bytes{7, 7, 7, 255, 9, 9, 9, 255}));
}

TEST(ImageLayouts, CompositingOnWhiteBlendsByAlphaAndKeepsGreyGrey) {
  DecodedImage rgba;
  rgba.width = 3;
  rgba.height = 1;
  rgba.layout = PixelLayout::Rgba;
  // A fully transparent pixel, an opaque one and a half-transparent one. In the last, 100 gives
  // (100*128 + 255*127) / 255 = 177 and 200 gives 227, both rounded down.
  rgba.pixels = {0, 0, 0, 0, 0, 0, 0, 255, 0, 100, 200, 128};
  const DecodedImage white = composite_on_white(rgba);
  EXPECT_EQ(white.layout, PixelLayout::Rgb);
  // 0 over white at alpha 128: (0*128 + 255*127) / 255 = 127.
  EXPECT_EQ(white.pixels, (Bytes{255, 255, 255, 0, 0, 0, 127, 177, 227}));

  DecodedImage ga;
  ga.width = 1;
  ga.height = 1;
  ga.layout = PixelLayout::GrayAlpha;
  // Alpha 51 is a fifth of 255, so black lets four fifths of the white through: 204.
  ga.pixels = {0, 51};
  const DecodedImage grey = composite_on_white(ga);
  EXPECT_EQ(grey.layout, PixelLayout::Gray);
  EXPECT_EQ(grey.pixels, (Bytes{204}));
}

TEST(ImageLayouts, BuffersThatDoNotMatchTheirSizeAreRefused) {
  DecodedImage bad = test::pattern_image(4, 4, PixelLayout::Rgb);
  // A 4 x 4 Rgb picture needs 48 bytes and now has 47.
  bad.pixels.pop_back();
  EXPECT_THROW(image_to_rgba8(bad), EngineError);
  EXPECT_THROW(encode_png(bad), EngineError);
  // This buffer does match its size; it is refused for its layout, as JPEG has no alpha channel.
  EXPECT_THROW(encode_jpeg(test::pattern_image(4, 4, PixelLayout::Rgba)), EngineError);
}

}  // namespace
}  // namespace rz::engine
