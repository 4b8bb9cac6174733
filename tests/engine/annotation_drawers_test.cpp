/*
 * Calls the annotation drawers one at a time and compares the PDF content operators they write,
 * down to the printed digits. Drawing holds one document, its burn state and a page frame; a draw
 * finds the drawer by the item's kind, runs it on a given rectangle and returns the frame's
 * content. Content is cleared between draws while the page stays the same, so a test can look up
 * the resources that drawing has added. A change to a proportion, line width or number format in a
 * drawer shows up here as a different string.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "pdf_engine/annotate/drawer.h"
#include "pdf_engine/core/document_io.h"
#include "support/raw_pdf.h"

namespace rz::engine {
namespace {

using rz::payload::AnnotationItem;
using rz::payload::AnnotationPoint;

// One page of 600 x 800 points (rotated by `rotate`) and a drawer runner.
class Drawing {
 public:
  // state_ is built from document_, so document_ must stay declared before it. The frame is filled
  // in afterwards from the finished document.
  explicit Drawing(int rotate = 0) : document_(make(rotate)), state_(document_) {
    frame_ = make_page_frame(document_.pages()[0]);
  }

  // Runs the drawer of item.kind with the given user-space rectangle.
  std::string draw(const AnnotationItem& item, MappedRect rect) {
    // Without this a drawer that skips its item would appear to return the previous mark.
    frame_.content.clear();
    DrawContext context{state_, frame_, item, parse_hex_color(item.color), rect};
    const Drawer drawer = find_drawer(item.kind);
    if (!drawer) throw std::logic_error("no drawer for " + item.kind);
    outcome = drawer(context);
    return frame_.content;
  }

  rz::pdf::PdfObject page() { return frame_.page; }
  // Result of the latest draw; it tells a skipped mark from one that was drawn.
  DrawOutcome outcome = DrawOutcome::Skipped;

 private:
  // A catalog, a page tree and one page without Resources, so fonts and graphics states found on
  // the page later were put there by drawing. It is static because it runs while the members are
  // still being initialised.
  static PdfDocument make(int rotate) {
    rz::test::RawPdf pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(
        3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Rotate " + std::to_string(rotate) + " >>");
    pdf.end_revision("/Root 1 0 R");
    return load_document(pdf.bytes());
  }
  PdfDocument document_;
  BurnState state_;
  PageFrame frame_;
};

// Sets only what the tests share; text, points, opacity and widths keep their defaults unless a
// test assigns them.
AnnotationItem item(const std::string& kind, const std::string& color = "#ff0000") {
  AnnotationItem a;
  a.id = "x";
  a.page = 1;
  a.kind = kind;
  a.color = color;
  return a;
}

// Lower-left corner (100, 200), 50 wide and 20 high, so the right edge is at 150 and the top at
// 220.
const MappedRect kRect{100, 200, 50, 20};

TEST(AnnotationDrawers, ShapesFollowTheirTemplates) {
  Drawing d;
  struct Case {
    AnnotationItem annotation;
    std::string expected;
  };
  // The width of 3 shows up as "3.00 w", where strikethrough, with no width set, gets 2.00.
  auto wide = item("underline");
  wide.stroke_width = 3;
  // Text "0" leaves only the frame; the checkbox case further down sets no text and gets the tick
  // as well.
  auto unticked = item("checkbox", "#0000ff");
  unticked.text = "0";
  // Points follow the box by proportion. The cross runs from 18 to 82 percent: 100 + 0.18 * 50 =
  // 109 and 200 + 0.18 * 20 = 203.6. The ellipse is four Bezier curves with handles of about
  // 0.5523 of the radius: 125 + 0.5523 * 25 = 138.81.
  const std::vector<Case> cases = {
      {item("rect"), "q 1.000 0.000 0.000 RG 2.00 w 100.00 200.00 50.00 20.00 re S Q\n"},
      {wide, "q 1.000 0.000 0.000 RG 3.00 w 100.00 200.00 m 150.00 200.00 l S Q\n"},
      {item("strikethrough"), "q 1.000 0.000 0.000 RG 2.00 w 100.00 210.00 m 150.00 210.00 l S Q\n"},
      {item("cross"),
       "q 1.000 0.000 0.000 RG 2.40 w 1 J 109.00 203.60 m 141.00 216.40 l 141.00 203.60 m 109.00 216.40 l S "
       "Q\n"},
      {item("checkmark"),
       "q 1.000 0.000 0.000 RG 2.60 w 1 J 1 j 107.50 209.60 m 121.00 203.60 l 144.00 216.80 l S Q\n"},
      {unticked, "q 1 1 1 rg 0.000 0.000 1.000 RG 1.4 w 100.00 200.00 50.00 20.00 re B Q\n"},
      {item("checkbox", "#0000ff"),
       "q 1 1 1 rg 0.000 0.000 1.000 RG 1.4 w 100.00 200.00 50.00 20.00 re B "
       "2.2 w 1 J 1 j 109.00 209.60 m 121.00 204.00 l 142.00 216.40 l S Q\n"},
      {item("ellipse"),
       "q 1.000 0.000 0.000 RG 2.00 w 150.00 210.00 m 150.00 215.52 138.81 220.00 125.00 220.00 c "
       "111.19 220.00 100.00 215.52 100.00 210.00 c 100.00 204.48 111.19 200.00 125.00 200.00 c "
       "138.81 200.00 150.00 204.48 150.00 210.00 c S Q\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(d.draw(c.annotation, kRect), c.expected) << c.annotation.kind;
    EXPECT_EQ(d.outcome, DrawOutcome::Drawn);
  }
}

// "2.2 w" is the line width of the tick, while the frame uses 1.4, so finding it means that the
// tick was drawn. Even the word "false" ticks the box.
TEST(AnnotationDrawers, CheckboxTicksForAnythingButZero) {
  Drawing d;
  for (const char* text : {"", "false", "1"}) {
    auto a = item("checkbox");
    a.text = text;
    EXPECT_NE(d.draw(a, kRect).find("2.2 w"), std::string::npos) << text;
  }
}

TEST(AnnotationDrawers, HighlightDrawsThroughAnOpacityState) {
  Drawing d;
  auto a = item("highlight", "#ffff00");
  // With no opacity set the state is the 35 percent one, and the percentage is part of the
  // resource name.
  EXPECT_EQ(d.draw(a, kRect), "q /QuorvaGS35 gs 1.000 1.000 0.000 rg 100.00 200.00 50.00 20.00 re f Q\n");
  a.opacity = 1.0f;
  EXPECT_EQ(d.draw(a, kRect).substr(0, 17), "q /QuorvaGS100 gs");
  EXPECT_TRUE(d.page().get("Resources").get("ExtGState").has("QuorvaGS100"));
}

TEST(AnnotationDrawers, InkNeedsTwoPointsAndMapsEachOne) {
  Drawing d;
  auto a = item("ink", "#000000");
  EXPECT_EQ(d.draw(a, kRect), "");
  EXPECT_EQ(d.outcome, DrawOutcome::Skipped);
  a.points = std::vector<AnnotationPoint>{{0.5f, 0.5f}};
  EXPECT_EQ(d.draw(a, kRect), "");
  EXPECT_EQ(d.outcome, DrawOutcome::Skipped);
  // Points are fractions of the page measured from its top, so y is turned over: (0.25, 0.75)
  // becomes 0.25 * 600 = 150 and 800 - 0.75 * 800 = 200. The rectangle plays no part in the
  // result.
  a.points = std::vector<AnnotationPoint>{{0.5f, 0.5f}, {0.25f, 0.75f}, {0.0f, 1.0f}};
  EXPECT_EQ(d.draw(a, kRect),
            "q 0.000 0.000 0.000 RG 2.50 w 1 J 1 j 300.00 400.00 m 150.00 200.00 l 0.00 0.00 l S Q\n");
  EXPECT_EQ(d.outcome, DrawOutcome::Drawn);
}

TEST(AnnotationDrawers, StampSizesItsWordToTheBox) {
  Drawing d;
  auto a = item("stamp");
  EXPECT_EQ(d.draw(a, {100, 200, 200, 60}),
            "q 1.000 0.000 0.000 RG 3.60 w 100.00 200.00 200.00 60.00 re S 1.000 0.000 0.000 rg "
            "BT /QuorvaFont_Helvetica_Bold 30.9 Tf 113.34 218.88 Td (APPROVED) Tj ET Q\n");
  EXPECT_TRUE(d.page().get("Resources").get("Font").has("QuorvaFont_Helvetica_Bold"));
  // Upper-casing turns the one letter ß into two, so the stamped word is longer than the typed
  // one.
  a.text = "straße";
  EXPECT_NE(d.draw(a, {100, 200, 200, 60}).find("(STRASSE)"), std::string::npos);
  // An empty word stamps nothing inside the border rather than the default.
  a.text = "";
  EXPECT_NE(d.draw(a, {100, 200, 200, 60}).find("Td () Tj"), std::string::npos);
}

TEST(AnnotationDrawers, StampWordIsCentredInsideItsBorder) {
  // Helvetica-Bold advances of A, P, P, R, O, V, E, D: 5.612 em.
  const double word_em = 5.612;
  const struct {
    MappedRect box;
  } cases[] = {{{100, 200, 200, 60}}, {{72, 600, 134.64f, 47.52f}}, {{50, 50, 90, 40}}, {{10, 10, 300, 30}}};
  for (const auto& c : cases) {
    Drawing d;
    const std::string text = d.draw(item("stamp"), c.box);
    double lw = 0, size = 0, x = 0;
    // %*f reads a colour number without storing it, so sscanf counts one value, the border width.
    ASSERT_EQ(std::sscanf(text.c_str(), "q %*f %*f %*f RG %lf w", &lw), 1) << text;
    const auto at = text.find("Tf ");
    ASSERT_NE(at, std::string::npos) << text;
    // `at` is the T of "Tf" and at - 2 the last digit of the size, so rfind lands on the space
    // before the size. The scan then reads the size and the x of Td.
    ASSERT_EQ(std::sscanf(text.c_str() + text.rfind(' ', at - 2), " %lf Tf %lf", &size, &x), 2) << text;
    // For the first box x is 113.34 and the size 30.9: 13.34 remains on the left and 300 - (113.34
    // + 5.612 * 30.9) = 13.25 on the right.
    const double left = x - c.box.llx;
    const double right = c.box.llx + c.box.pw - (x + word_em * size);
    EXPECT_NEAR(left, right, 0.5) << text;
    EXPECT_GE(right, lw) << text;
  }
}

// The box grows to 120 x 36 and keeps its top edge: 200 + 10 - 36 = 174. With y at 5 that would
// give -21, so the box is raised to 0.
TEST(AnnotationDrawers, NoteKeepsItsMinimumSizeAndStaysOnThePage) {
  Drawing d;
  auto a = item("note");
  // 11-point text inside the window's padding, the first baseline where the window draws it.
  EXPECT_EQ(d.draw(a, {100, 200, 50, 10}),
            "q 1.0 0.96 0.65 rg 0.85 0.65 0.10 RG 1 w 100.00 174.00 120.00 36.00 re B 0.15 0.15 0.15 rg "
            "BT /QuorvaF1 11.0 Tf 107.00 194.04 Td (Note) Tj ET Q\n");
  // Near the bottom of the page the box is pushed up to the page's edge,
  // near its right edge to the left.
  EXPECT_NE(d.draw(a, {100, 5, 50, 10}).find("100.00 0.00 120.00 36.00 re"), std::string::npos);
  // 550 + 120 would pass the page width of 600, so the left edge moves to 480.
  EXPECT_NE(d.draw(a, {550, 200, 50, 10}).find("480.00 174.00 120.00 36.00 re"), std::string::npos);
}

// A single line has its baseline at bottom + (height - size) / 2 + 2: 200 + 4 + 2 = 206 for the
// 12-point date and 200 + 5 + 2 = 207 for the 10-point field.
TEST(AnnotationDrawers, DatesWriteOneLineAndTextFieldsWrapInTheirBox) {
  Drawing d;
  auto date = item("date", "#000000");
  date.text = "2024-05-06";
  EXPECT_EQ(d.draw(date, kRect),
            "q 0.000 0.000 0.000 rg BT /QuorvaF1 12.0 Tf 100.00 206.00 Td (2024-05-06) Tj ET Q\n");
  auto field = item("textfield", "#000000");
  field.text = "one line";
  field.font_size = 10;
  EXPECT_EQ(d.draw(field, kRect),
            "q 0.96 0.98 1.0 rg 0.25 0.45 0.78 RG 1 w 100.00 200.00 50.00 20.00 re B 0.000 0.000 0.000 rg "
            "BT /QuorvaF1 10.0 Tf 105.00 207.00 Td (one line) Tj ET Q\n");
  // A typed line break starts a line; the box grows down from its top edge
  // to hold both, and they sit centred in it.
  field.text = "two\nlines (x)";
  // The top stays at 220, so a height of 27 puts the bottom at 193. Baselines are 12.5 apart, and
  // the typed parentheses are escaped because they delimit a PDF string.
  EXPECT_EQ(d.draw(field, kRect),
            "q 0.96 0.98 1.0 rg 0.25 0.45 0.78 RG 1 w 100.00 193.00 50.00 27.00 re B 0.000 0.000 0.000 rg "
            "BT /QuorvaF1 10.0 Tf 105.00 209.75 Td (two) Tj ET BT /QuorvaF1 10.0 Tf 105.00 197.25 Td "
            "(lines \\(x\\)) Tj ET Q\n");
}

TEST(AnnotationDrawers, DateWithoutTextIsToday) {
  Drawing d;
  const std::time_t now = std::time(nullptr);
  // Local time, so the expected day is the one on the user's calendar and not the UTC day.
  std::tm local{};
  localtime_r(&now, &local);
  char today[16];
  std::strftime(today, sizeof today, "%Y-%m-%d", &local);
  EXPECT_NE(d.draw(item("date"), kRect).find(std::string("(") + today + ")"), std::string::npos);
}

// The matrix sends (x, y) to (150 - y, 200 + x), so the underline runs from (150, 200) to (150,
// 220), the edge seen at the bottom once the page is turned. The outer q and Q keep the matrix
// from reaching later marks. The date is centred in the seen height of 50: (50 - 12) / 2 + 2 = 21.
TEST(AnnotationDrawers, OnARotatedPageMarksAreDrawnUpright) {
  // Rotate 90: the seen box is 20 wide and 50 high; its seen lower-left corner
  // is the user-space corner (150, 200).
  Drawing d(90);
  auto a = item("underline");
  EXPECT_EQ(d.draw(a, kRect),
            "q 0 1 -1 0 150.00 200.00 cm q 1.000 0.000 0.000 RG 2.00 w 0.00 0.00 m 20.00 0.00 l S Q\nQ\n");
  auto date = item("date", "#000000");
  date.text = "x";
  EXPECT_EQ(d.draw(date, kRect),
            "q 0 1 -1 0 150.00 200.00 cm q 0.000 0.000 0.000 rg BT /QuorvaF1 12.0 Tf 0.00 21.00 Td (x) Tj ET "
            "Q\nQ\n");
}

}  // namespace
}  // namespace rz::engine
