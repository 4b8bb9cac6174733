// The graphics and text state the text eraser follows through content: what
// each state operator does to it, read off a table of short contents.
#include "pdf_engine/redact/text_state.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf_engine/pdf/content_stream.h"

namespace rz::engine::erase {
namespace {

// One row of the table: a short content stream and the state expected once it has run from the
// default state. A field left as {} expects the default value, so a row spells out just what its
// operators change. The text position along the line is an interval, and both of its ends are
// compared.
struct StateCase {
  const char* name;
  const char* content;
  Matrix ctm;
  Matrix line;
  TextState text;           // font left out; see `font`
  std::string font;         // the resource name the current font was looked up by
  std::size_t not_applied;  // operators that are not state operators
  Interval along_x;
};

// Both fonts are read from the same empty object, so their metrics can't tell them apart;
// font_name goes by address instead. Being function statics, they are built once and outlive each
// ContentState that points at them.
const FontMetrics& font_a() {
  static const FontMetrics metrics = read_font_metrics(rz::pdf::PdfObject());
  return metrics;
}
// Needs its own static object: if it returned the one from font_a, the rows that switch from F1 to
// F2 could not show which font is current.
const FontMetrics& font_b() {
  static const FontMetrics metrics = read_font_metrics(rz::pdf::PdfObject());
  return metrics;
}

// Runs `content` through a state that starts at `start`, moving the text
// position by 7 after each string shown, as the eraser does.
ContentState run(const std::string& content, std::size_t& not_applied, const Matrix& start = {},
                 const TextState& text = {}) {
  ContentState state(start, text);
  // Stands in for the page's font resources. A name other than F1 or F2 gives null, which the
  // /Nope row relies on to show that the size is still taken when the font is not found.
  const ContentState::FontLookup lookup = [](const std::string& name) -> const FontMetrics* {
    if (name == "F1") return &font_a();
    if (name == "F2") return &font_b();
    return nullptr;
  };
  not_applied = 0;
  for (const auto& op : rz::pdf::parse_content_stream(content)) {
    // apply returns true for a state operator even when its operands are unusable, so a malformed
    // cm or Tc is not counted in not_applied. What falls through is text showing, painting, marked
    // content and the like.
    if (state.apply(op, lookup)) continue;
    ++not_applied;
    // The quote operators both move and show, so apply leaves them to the caller. The move has to
    // come before the shift: a new line resets the text position to 0, and the 7 added afterwards
    // gives the {7, 7} the quote rows expect. In the other order the shift would be lost.
    if (op.op == "'" || op.op == "\"") state.next_line_of_quote(op);
    if (op.op == "Tj" || op.op == "'" || op.op == "\"") state.along_x().shift(7);
  }
  // The state can be returned by value although the lookup ends here, because its font pointer
  // refers to the statics above.
  return state;
}

// Turns the pointer back into the resource name a row uses. Null becomes the empty string, and a
// pointer to neither font becomes "?", which matches no row and so fails the comparison.
std::string font_name(const FontMetrics* font) {
  if (font == &font_a()) return "F1";
  if (font == &font_b()) return "F2";
  return font ? "?" : "";
}

TEST(TextStateTest, StateOperatorsTable) {
  const TextState plain;
  // Starts from a default TextState and applies the change, so a row names the parameters it
  // expects to differ and the rest are still checked against their defaults.
  auto with = [](auto change) {
    TextState t;
    change(t);
    return t;
  };
  // Two rows worked through. For cm, the second matrix acts first, so its shift of 5 is scaled by
  // 2 and added to 10, giving 20; the opposite order would give 15. For TD, the move of 20 stores
  // a leading of -20, and T* then moves by minus the leading, so y goes from 20 to 40.
  const StateCase cases[] = {
      {"cm concatenates before the current matrix",
       "2 0 0 2 10 20 cm 1 0 0 1 5 0 cm",
       {2, 0, 0, 2, 20, 20},
       {},
       plain,
       "",
       0,
       {}},
      {"cm with too few or non-number operands is passed over",
       "1 0 0 1 cm /A 0 0 1 5 5 cm",
       {},
       {},
       plain,
       "",
       0,
       {}},
      {"the last operands count when there are too many",
       "9 2 0 0 2 0 0 cm 1 2 3 Tc",
       {2, 0, 0, 2, 0, 0},
       {},
       with([](TextState& t) { t.char_spacing = 3; }),
       "",
       0,
       {}},
      {"BT starts a line at the origin", "BT 5 6 Td BT", {}, {}, plain, "", 0, {}},
      {"Td moves the line start from the previous one",
       "BT 10 20 Td 5 5 Td",
       {},
       {1, 0, 0, 1, 15, 25},
       plain,
       "",
       0,
       {}},
      {"TD sets the leading and T* moves by it",
       "BT 10 20 TD T*",
       {},
       {1, 0, 0, 1, 10, 40},
       with([](TextState& t) { t.leading = -20; }),
       "",
       0,
       {}},
      {"Tm replaces the line matrix under the cm",
       "2 0 0 2 0 0 cm BT 5 6 Td 1 0 0 1 50 60 Tm",
       {2, 0, 0, 2, 0, 0},
       {1, 0, 0, 1, 50, 60},
       plain,
       "",
       0,
       {}},
      {"a new line resets the text position",
       "BT (ab) Tj 0 -12 Td",
       {},
       {1, 0, 0, 1, 0, -12},
       plain,
       "",
       1,
       {}},
      {"a shown string moves the text position", "BT (ab) Tj (cd) Tj", {}, {}, plain, "", 2, {14, 14}},
      {"text parameters",
       "12 TL 1 Tc 2 Tw 50 Tz 3 Ts",
       {},
       {},
       with([](TextState& t) {
         // Tz takes a percentage, so 50 is held as a scale of 0.5.
         t.leading = 12, t.char_spacing = 1, t.word_spacing = 2, t.scale = 0.5, t.rise = 3;
       }),
       "",
       0,
       {}},
      {"a text parameter that is not a number is passed over",
       "2 Tc /X Tc (a) Tw",
       {},
       {},
       with([](TextState& t) { t.char_spacing = 2; }),
       "",
       0,
       {}},
      {"Tf takes the font by name and its size",
       "/F1 9 Tf /F2 11 Tf",
       {},
       {},
       with([](TextState& t) { t.size = 11; }),
       "F2",
       0,
       {}},
      {"Tf with an unknown name has no metrics but keeps the size",
       "/F1 9 Tf /Nope 8 Tf",
       {},
       {},
       with([](TextState& t) { t.size = 8; }),
       "",
       0,
       {}},
      {"Tf without a size changes nothing",
       "/F1 9 Tf /F2 Tf",
       {},
       {},
       with([](TextState& t) { t.size = 9; }),
       "F1",
       0,
       {}},
      {"Q restores the matrix and text state of its q",
       "q 2 0 0 2 0 0 cm 4 Tc /F1 9 Tf Q",
       {},
       {},
       plain,
       "",
       0,
       {}},
      {"Q restores the text position of its q",
       "BT 10 10 Td q 5 5 Td (a) Tj Q",
       {},
       {1, 0, 0, 1, 10, 10},
       plain,
       "",
       1,
       {}},
      {"a Q without its q is passed over",
       "3 Tc Q Q",
       {},
       {},
       with([](TextState& t) { t.char_spacing = 3; }),
       "",
       0,
       {}},
      {"' moves to the next line by the leading",
       "BT 10 TL 0 100 Td (a) '",
       {},
       {1, 0, 0, 1, 0, 90},
       with([](TextState& t) { t.leading = 10; }),
       "",
       1,
       {7, 7}},
      {"\" sets word and character spacing, then moves",
       "BT 10 TL 4 5 (a) \"",
       {},
       {1, 0, 0, 1, 0, -10},
       with([](TextState& t) { t.leading = 10, t.word_spacing = 4, t.char_spacing = 5; }),
       "",
       1,
       {7, 7}},
      {"other operators leave the state alone",
       "/P <</MCID 1>> BDC /Im1 Do 0 0 m 1 1 l S EMC",
       {},
       {},
       plain,
       "",
       6,
       {}},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t not_applied = 0;
    // Each row gets a new state, so nothing carries over from one row to the next.
    const ContentState state = run(c.content, not_applied);
    const Matrix& m = state.graphics().ctm;
    EXPECT_DOUBLE_EQ(m.a, c.ctm.a);
    EXPECT_DOUBLE_EQ(m.b, c.ctm.b);
    EXPECT_DOUBLE_EQ(m.c, c.ctm.c);
    EXPECT_DOUBLE_EQ(m.d, c.ctm.d);
    EXPECT_DOUBLE_EQ(m.e, c.ctm.e);
    EXPECT_DOUBLE_EQ(m.f, c.ctm.f);
    const Matrix& l = state.line();
    EXPECT_DOUBLE_EQ(l.a, c.line.a);
    EXPECT_DOUBLE_EQ(l.d, c.line.d);
    EXPECT_DOUBLE_EQ(l.e, c.line.e);
    EXPECT_DOUBLE_EQ(l.f, c.line.f);
    const TextState& t = state.text();
    EXPECT_DOUBLE_EQ(t.char_spacing, c.text.char_spacing);
    EXPECT_DOUBLE_EQ(t.word_spacing, c.text.word_spacing);
    EXPECT_DOUBLE_EQ(t.scale, c.text.scale);
    EXPECT_DOUBLE_EQ(t.leading, c.text.leading);
    EXPECT_DOUBLE_EQ(t.rise, c.text.rise);
    EXPECT_DOUBLE_EQ(t.size, c.text.size);
    // Compared by name because the rows leave the font pointer in their TextState unset.
    EXPECT_EQ(font_name(t.font), c.font);
    EXPECT_EQ(not_applied, c.not_applied);
    EXPECT_DOUBLE_EQ(state.along_x().lo, c.along_x.lo);
    EXPECT_DOUBLE_EQ(state.along_x().hi, c.along_x.hi);
    // Holds for the row with surplus Q operators too: the bottom entry of the stack is never
    // popped.
    EXPECT_EQ(state.depth(), 1u);
  }
}

// A form starts from the state of the place that draws it: its own q/Q and
// text operators work on top of that state and cannot pop it.
TEST(TextStateTest, StartsFromTheDrawingState) {
  TextState drawn;
  drawn.size = 10;
  drawn.char_spacing = 2;
  std::size_t not_applied = 0;
  // The first Q has nothing to pop. Inside the q, cm takes e to 5 * 2 + 1 = 11 and Tc sets 4; the
  // matching Q brings back 1 and 2. The last Q again finds nothing to pop, and Tw then applies to
  // the starting state.
  const ContentState state = run("Q q 1 0 0 1 5 5 cm 4 Tc Q Q 3 Tw", not_applied, {2, 0, 0, 2, 1, 1}, drawn);
  EXPECT_DOUBLE_EQ(state.graphics().ctm.a, 2);
  EXPECT_DOUBLE_EQ(state.graphics().ctm.e, 1);
  EXPECT_DOUBLE_EQ(state.text().size, 10);
  EXPECT_DOUBLE_EQ(state.text().char_spacing, 2);
  // Shows that operators after the surplus Q still take effect, while the size and character
  // spacing handed in stay as they were.
  EXPECT_DOUBLE_EQ(state.text().word_spacing, 3);
}

}  // namespace
}  // namespace rz::engine::erase
