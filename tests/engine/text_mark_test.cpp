// Text marks: wrapping, alignment, underline, background and face, and edits
// that take the page's own line out before drawing the new one.
#include <gtest/gtest.h>

#include "pdf_engine/annotate/drawer.h"
#include "pdf_engine/core/document_io.h"
#include "support/raw_pdf.h"

namespace rz::engine {
namespace {

using rz::payload::AnnotationItem;
using rz::pdf::PdfObject;

// One page of 600 x 800 points with `content`, and the text drawer.
class TextMarks {
 public:
  explicit TextMarks(const std::string& content = "", int rotate = 0)
      : document_(make(content, rotate)), state_(document_) {
    frame_ = make_page_frame(document_.pages()[0]);
  }

  std::string draw(const AnnotationItem& item, MappedRect rect) {
    frame_.content.clear();
    DrawContext context{state_, frame_, item, parse_hex_color(item.color), rect};
    EXPECT_EQ(find_drawer("text")(context), DrawOutcome::Drawn);
    return frame_.content;
  }

  std::string draw_kind(const AnnotationItem& item, MappedRect rect) {
    frame_.content.clear();
    DrawContext context{state_, frame_, item, parse_hex_color(item.color), rect};
    EXPECT_EQ(find_drawer(item.kind)(context), DrawOutcome::Drawn);
    return frame_.content;
  }

  std::string page_content() { return document_.pages()[0].get("Contents").stream_data(); }
  PdfObject page() { return frame_.page; }

 private:
  static PdfDocument make(const std::string& content, int rotate) {
    rz::test::RawPdf pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Rotate " + std::to_string(rotate) +
                      " /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>");
    pdf.stream(4, "", content);
    pdf.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    pdf.end_revision("/Root 1 0 R");
    return load_document(pdf.bytes());
  }
  PdfDocument document_;
  BurnState state_;
  PageFrame frame_;
};

AnnotationItem text_mark(const std::string& text, float size = 10) {
  AnnotationItem a;
  a.id = "t";
  a.page = 1;
  a.kind = "text";
  a.color = "#ff0000";
  a.text = text;
  a.font_size = size;
  return a;
}

TEST(TextMarks, WrapsGreedilyByTheFacesWidthsAndKeepsParagraphs) {
  struct Case {
    std::string text;
    const char* face;
    float size, width;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      // "one two" is 49.0 points at 14 in Helvetica; " three" would add 35.8.
      {"one two three", "Helvetica", 14, 60, {"one two", "three"}},
      {"  spaced\t out  ", "Helvetica", 14, 60, {"spaced", "out"}},
      {"a\n\nb\n", "Helvetica", 14, 60, {"a", "", "b", ""}},
      {"extraordinary word", "Helvetica", 14, 60, {"extraordinary", "word"}},
      {"line\r\nnext", "Helvetica", 14, 200, {"line", "next"}},
      // Capitals are wide: "WIDE WORDS" is 134.4 points at 20, more than the box,
      // though it is only ten bytes.
      {"WIDE WORDS HERE", "Helvetica", 20, 120, {"WIDE", "WORDS", "HERE"}},
      {"wide words here", "Helvetica", 20, 120, {"wide words", "here"}},
      // Every Courier glyph is 0.6 em: 12 characters of 6 points fit 73, 15 do not.
      {"abcde fghijk lm", "Courier", 10, 73, {"abcde fghijk", "lm"}},
      {"\xC3\xA9t\xC3\xA9 abc", "Helvetica", 10, 36, {"\xC3\xA9t\xC3\xA9 abc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrap_text_lines(c.text, c.face, c.size, c.width), c.lines) << c.text;
}

TEST(TextMarks, LinesAreAlignedUnderlinedAndSpacedAsTheTemplatesSay) {
  TextMarks marks;
  const MappedRect box{50, 600, 100, 40};
  auto right = text_mark("Hello");
  right.text_align = "right";
  // "Hello" is 22.78 points wide at 10 in Helvetica.
  EXPECT_EQ(marks.draw(right, box),
            "q 1.000 0.000 0.000 rg BT /QuorvaFont_Helvetica 10.0 Tf 127.22 630.00 Td (Hello) Tj ET Q\n");
  auto centred = text_mark("Hello");
  centred.text_align = "center";
  EXPECT_NE(marks.draw(centred, box).find(" 88.61 630.00 Td"), std::string::npos);
  for (const char* other : {"Left", "Right", "justify"}) {
    auto left = text_mark("Hello");
    left.text_align = other;
    EXPECT_NE(marks.draw(left, box).find(" 50.00 630.00 Td"), std::string::npos) << other;
  }
  auto underlined = text_mark("Hello");
  underlined.underline = true;
  EXPECT_NE(marks.draw(underlined, box)
                .find("(Hello) Tj ET 1.000 0.000 0.000 RG 0.9 w 50.00 628.00 m 72.78 628.00 l S Q\n"),
            std::string::npos);
  // Short lines are underlined 8 points at least; the glyphs count, not the escapes.
  auto short_line = text_mark("i");
  short_line.underline = true;
  EXPECT_NE(marks.draw(short_line, box).find("(i) Tj ET 1.000 0.000 0.000 RG 0.9 w 50.00 628.00 m 58.00 628.00"),
            std::string::npos);
  auto paren = text_mark("(a)");
  paren.underline = true;
  EXPECT_NE(
      marks.draw(paren, box).find("(\\(a\\)) Tj ET 1.000 0.000 0.000 RG 0.9 w 50.00 628.00 m 62.22 628.00"),
      std::string::npos);

  const std::string three = marks.draw(text_mark("aaaaa bbbbb ccccc", 12), {50, 660, 20, 40});
  for (const char* baseline : {" 688.00 Td (aaaaa) Tj", " 673.00 Td (bbbbb) Tj", " 658.00 Td (ccccc) Tj"}) {
    EXPECT_NE(three.find(baseline), std::string::npos) << three;
  }
}

TEST(TextMarks, FaceComesFromFamilyBoldAndItalic) {
  TextMarks marks;
  auto serif = text_mark("x");
  serif.font_family = "Georgia";
  serif.bold = true;
  serif.italic = true;
  EXPECT_NE(marks.draw(serif, {0, 0, 100, 20}).find("/QuorvaFont_Times_BoldItalic 10.0 Tf"),
            std::string::npos);
  auto bold = text_mark("x");
  bold.bold = true;
  EXPECT_NE(marks.draw(bold, {0, 0, 100, 20}).find("/QuorvaFont_Helvetica_Bold "), std::string::npos);
  EXPECT_TRUE(marks.page().get("Resources").get("Font").has("QuorvaFont_Times_BoldItalic"));
}

TEST(TextMarks, BackgroundOnlyWhereNothingWasTakenOut) {
  // A free text box with a background; a blank one is still counted.
  TextMarks marks("BT /F1 12 Tf 100 700 Td (Old line) Tj ET");
  auto boxed = text_mark("   ");
  boxed.opaque_bg = true;
  boxed.bg_color = "#00ff00";
  EXPECT_EQ(marks.draw(boxed, {50, 600, 100, 40}),
            "q 0.000 1.000 0.000 rg 48.00 598.00 104.00 44.00 re f Q\n");

  // An edit whose old line is taken out gets no background.
  auto edit = text_mark("New line");
  edit.opaque_bg = true;
  edit.original_text = "Old line";
  edit.orig_x = 100.0f / 600, edit.orig_y = 1 - 712.0f / 800, edit.orig_width = 50.0f / 600,
  edit.orig_height = 14.0f / 800;
  const std::string drawn = marks.draw(edit, {100, 690, 200, 20});
  EXPECT_EQ(drawn.find(" re f"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("(New line) Tj"), std::string::npos);
  EXPECT_EQ(marks.page_content().find("Old line"), std::string::npos) << marks.page_content();

  // An edit whose old line stays (unreadable content) is covered: the
  // replaced box, 2 points larger on every side.
  TextMarks broken("BT /F1 12 Tf 100 700 Td (Old line Tj ET");
  EXPECT_NE(
      broken.draw(edit, {100, 690, 200, 20}).find("q 1.000 1.000 1.000 rg 98.00 696.00 54.00 18.00 re f "),
      std::string::npos);
}

TEST(TextMarks, TurnedPagesShowTheTextUpright) {
  // Rotate 90: the box as seen is 60 points wide (the page's height runs
  // across the screen), so "one two three" wraps after "two".
  TextMarks marks("", 90);
  const std::string drawn = marks.draw(text_mark("one two three", 14), {100, 200, 40, 60});
  EXPECT_NE(drawn.find("q 0 1 -1 0 140.00 200.00 cm "), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("(one two) Tj"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("(three) Tj"), std::string::npos) << drawn;
}

TEST(RedactMarks, FillAndLabelFollowTheTemplate) {
  TextMarks marks;
  auto redact = text_mark("  Private  ");
  redact.kind = "redact";
  redact.color = "#000000";
  auto draw = [&](const AnnotationItem& item, MappedRect rect) { return marks.draw_kind(item, rect); };
  EXPECT_EQ(draw(redact, {100, 200, 80, 20}),
            "q 0.000 0.000 0.000 rg 100.00 200.00 80.00 20.00 re f 1.00 1.00 1.00 rg BT /QuorvaF1 11.0 Tf "
            "104.00 206.00 Td (Private) Tj ET Q\n");
  redact.color = "#ffffff";
  EXPECT_NE(draw(redact, {100, 200, 80, 40}).find("0.10 0.10 0.10 rg BT /QuorvaF1 14.0 Tf 104.00 214.50 Td"),
            std::string::npos);
  redact.text = "   ";
  EXPECT_EQ(draw(redact, {100, 200, 80, 5}), "q 1.000 1.000 1.000 rg 100.00 200.00 80.00 5.00 re f Q\n");
}

}  // namespace
}  // namespace rz::engine
