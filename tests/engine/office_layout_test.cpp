// The rules of the laid-out Office writers that need no second reader: run
// colours, slide sizes and picture frames, sheet names, which cells are
// numbers, column letters, and how a page picture is measured.

#include <gtest/gtest.h>

#include <limits>

#include "pdf_engine/image/encode.h"
#include "pdf_engine/ooxml/rich_pages.h"
#include "pdf_engine/ooxml/structured_docx.h"
#include "pdf_engine/ooxml/structured_pptx.h"
#include "pdf_engine/ooxml/structured_xlsx.h"
#include "support/engine_errors.h"

namespace rz::engine {
namespace {

// Checks the small calculations behind the Office writers by calling them directly, mostly with
// tables of inputs and exact expected results. The slide checks chain two calls: the size from
// structured_slide_size is the area in which picture_frame places a picture. Sheet names are
// tested as whole lists, because a name's final form depends on its position and on the other
// names. Infinite, NaN, negative and malformed values are included, and must end in a bounded
// value, a fallback, plain text or an engine error.
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(DocxRunColour, OnlySixHexDigitsPass) {
  // Leading "#" signs are dropped, even two, and the letters keep their case. The quoted entry is
  // six characters long, so a check of length alone would let it through; whatever fails gets
  // 111827.
  const struct {
    std::optional<std::string> in;
    std::string out;
  } cases[] = {
      {"#1e40af", "1e40af"}, {"##123456", "123456"},   {"ABCDEF", "ABCDEF"},
      {"12345", "111827"},   {"#1234567", "111827"},   {"\"a\"b\"c", "111827"},
      {"#12345g", "111827"}, {std::nullopt, "111827"}, {"", "111827"},
  };
  for (const auto& c : cases) EXPECT_EQ(docx_run_colour(c.in), c.out) << c.in.value_or("(none)");
}

TEST(StructuredSlides, SizeIsBoundedAndPicturesOfAnotherShapeAreFittedAndCentred) {
  // Sizes go in as points and come out at 12700 units a point: 720 gives 9144000. Sides below 200
  // points, and NaN, are raised to 200 (2540000). In the infinite-width row the scale is 4032 /
  // 14400 = 0.28, so 540 becomes 151.2 points, or 1920240; the lower bound is not applied again
  // after scaling.
  const struct {
    float w, h;
    std::int64_t cx, cy;
  } sizes[] = {
      {720, 540, 9144000, 6858000},
      {960, 540, 12192000, 6858000},
      {100, 100, 2540000, 2540000},
      {612, 792, 7772400, 10058400},
      {-5, 0, 2540000, 2540000},
      {kInf, 540, 51206400, 1920240},  // 14400 x 540 points, scaled into 4032 points
      {kInf, kInf, 51206400, 51206400},
      {std::numeric_limits<float>::quiet_NaN(), 300, 2540000, 3810000},
  };
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    const SlideSize size = structured_slide_size(s.w, s.h);
    EXPECT_EQ(size.width, s.cx);
    EXPECT_EQ(size.height, s.cy);
  }

  const SlideSize portrait = structured_slide_size(612, 792);
  const auto same = picture_frame(portrait, 612, 792);
  EXPECT_EQ(same.x, 0);
  EXPECT_EQ(same.y, 0);
  EXPECT_EQ(same.width, portrait.width);
  EXPECT_EQ(same.height, portrait.height);
  // Within 1 %: still the whole slide.
  EXPECT_EQ(picture_frame(portrait, 615, 792).height, portrait.height);
  // The width limits here: the height becomes about 6005945 and the rest is split above and below.
  // The tolerance of 2 leaves room for rounding.
  const auto landscape = picture_frame(portrait, 792, 612);
  EXPECT_EQ(landscape.x, 0);
  EXPECT_EQ(landscape.width, 7772400);
  EXPECT_NEAR(static_cast<double>(landscape.height), 7772400.0 * 612 / 792, 2);
  EXPECT_NEAR(static_cast<double>(landscape.y), (10058400 - 7772400.0 * 612 / 792) / 2, 2);
  // Now the height limits: a 1:4 picture is 1714500 wide, which leaves 3714750 on each side.
  const auto narrow = picture_frame(structured_slide_size(720, 540), 100, 400);
  EXPECT_EQ(narrow.height, 6858000);
  EXPECT_EQ(narrow.width, 6858000 / 4);
  EXPECT_EQ(narrow.x, (9144000 - 6858000 / 4) / 2);
  const auto degenerate = picture_frame(portrait, -1, kInf);
  EXPECT_GE(degenerate.width, 0);
  EXPECT_GE(degenerate.x, 0);
}

TEST(SheetNames, AreSanitizedAndUniqueIgnoringCase) {
  EXPECT_EQ(sanitize_sheet_name("Q1/Q2: Sales?", 31), "Q1Q2 Sales");
  EXPECT_EQ(sanitize_sheet_name(std::string(40, 'x'), 31), std::string(31, 'x'));
  // The limit counts characters, not bytes: the two kept here take three bytes.
  EXPECT_EQ(sanitize_sheet_name("\xC3\xA9t\xC3\xA9[*]", 2), "\xC3\xA9t");

  const auto names = [](std::vector<std::string> wanted) {
    std::vector<payload::XlsxSheetInput> sheets;
    for (auto& name : wanted) sheets.push_back({std::move(name), {}});
    return workbook_sheet_names(sheets);
  };
  // "DATA" finds both the plain name and "(2)" taken, so it moves on to "(3)". Each name keeps its
  // own spelling.
  EXPECT_EQ(names({"Data", "data", "Q1/Q2: Sales?", "DATA"}),
            (std::vector<std::string>{"Data", "data (2)", "Q1Q2 Sales", "DATA (3)"}));
  // A name with nothing left is numbered by its place in the list, so the fourth sheet is "Page 4"
  // although no "Page 3" exists.
  EXPECT_EQ(names({"[]*", "   ", "'quoted'", "''", "x"}),
            (std::vector<std::string>{"Page 1", "Page 2", "quoted", "Page 4", "x"}));
  // A suffix never takes a name past 31 characters.
  const std::string long_name(31, 'L');
  EXPECT_EQ(names({long_name, long_name}),
            (std::vector<std::string>{long_name, std::string(27, 'L') + " (2)"}));
  EXPECT_EQ(names({"Sheet (2)", "Sheet", "sheet"}),
            (std::vector<std::string>{"Sheet (2)", "Sheet", "sheet (3)"}));
  // Names are compared as the workbook's reader gets them back: without the
  // characters XML cannot hold, tabs and line ends as spaces.
  EXPECT_EQ(names({"B\x01", "B", "\x02\x1F", "A\tB", "A B", "A\r\nB", "\xFF"}),
            (std::vector<std::string>{"B", "B (2)", "Page 3", "A B", "A B (2)", "A B (3)", "\xEF\xBF\xBD"}));
  // The control characters must go before the cut to 31; cutting first would lose the "y".
  const std::string padded = std::string(30, 'x') + "\x01\x01y";
  EXPECT_EQ(names({padded}), (std::vector<std::string>{std::string(30, 'x') + "y"}));
}

TEST(SheetCells, NumbersAreWrittenWithoutExponentAndEverythingElseStaysText) {
  // Spaces around a number are ignored, but the text may be at most 15 bytes long, about the
  // digits a double can hold. A leading zero before another digit keeps codes such as "007" as
  // text, while "-07" passes because it starts with a sign. "1e400" is too large for a double and
  // stays text.
  const struct {
    std::string cell;
    std::optional<std::string> number;
  } cases[] = {
      {"42", "42"},
      {" 3.14 ", "3.14"},
      {"+5", "5"},
      {"-07", "-7"},
      {"0", "0"},
      {"0.50", "0.5"},
      {"1e3", "1000"},
      {"1e21", "1000000000000000000000"},
      {"1e-7", "0.0000001"},
      {"-0", "-0"},
      {".5", "0.5"},
      {"1,234", std::nullopt},
      {"007", std::nullopt},
      {" 007", std::nullopt},
      {"0e5", std::nullopt},
      {"NaN", std::nullopt},
      {"inf", std::nullopt},
      {"-Infinity", std::nullopt},
      {"1e400", std::nullopt},
      {"1234567890123456", std::nullopt},  // 16 bytes
      {"123456789012345", "123456789012345"},
      {"", std::nullopt},
      {"+-5", std::nullopt},
      {"++5", std::nullopt},
      {"0x10", std::nullopt},
      {"1e", std::nullopt},
      {"12 34", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(spreadsheet_number(c.cell), c.number);
  }
}

TEST(SheetCells, ColumnLettersAreBijectiveBase26) {
  // Columns count from 1 and there is no zero digit: 702 is 26 * 26 + 26, "ZZ", so 703 needs a
  // third letter.
  const std::pair<std::size_t, std::string> cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"},  {52, "AZ"},
                                                       {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
  for (const auto& [column, letters] : cases) EXPECT_EQ(column_letters(column), letters);
}

TEST(RichPages, PictureAspectComesFromTheSentSizeOrTheDecodedPicture) {
  DecodedImage image{40, 10, PixelLayout::Rgb, Bytes(40 * 10 * 3, 200)};
  const Bytes png = encode_png(image);
  payload::ExportPagePayload page{"", "x", std::nullopt, std::nullopt};
  // Aspect is height over width: 10 / 40 without a sent size, 2000 / 1000 with one.
  EXPECT_DOUBLE_EQ(picture_aspect(page, png), 0.25);
  page.width_px = 1000;
  page.height_px = 2000;
  EXPECT_DOUBLE_EQ(picture_aspect(page, png), 2.0);
  // The sent size is trusted: the bytes are never decoded.
  EXPECT_DOUBLE_EQ(picture_aspect(page, Bytes{1, 2, 3}), 2.0);
  // A zero width cannot be divided by, so the picture is decoded again even though a height was
  // sent.
  page.width_px = 0;
  EXPECT_DOUBLE_EQ(picture_aspect(page, png), 0.25);
  // With the width still 0 the bytes must be decoded, and these three are no picture. Only the
  // start of the message is compared.
  EXPECT_EQ(test::engine_error_of([&] {
              picture_aspect(page, Bytes{1, 2, 3});
            }).rfind("Image processing error: ", 0),
            0u);
}

}  // namespace
}  // namespace rz::engine
