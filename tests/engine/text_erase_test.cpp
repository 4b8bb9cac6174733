// Taking text out from under a box: which strings go, which stay, and how the
// page content is rewritten.
#include "pdf_engine/redact/text_erase.h"

#include <gtest/gtest.h>

#include <functional>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/pdf/content_stream.h"
#include "support/raw_pdf.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;
using rz::test::RawPdf;

// One page of 600 x 800 points showing `content`, with fonts F1 (Helvetica
// without a Widths array) and F2 (a font with its own widths: every glyph half
// an em), and whatever `extra` objects the case needs.
PdfDocument page_with(const std::string& content, const std::string& resources_extra = "",
                      const std::function<void(RawPdf&)>& extra = {}) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(
      3,
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Resources << /Font << /F1 5 0 R /F2 6 0 R "
      "/F3 8 0 R /F4 9 0 R >> " +
          resources_extra + " >> /Contents 4 0 R >>");
  pdf.stream(4, "", content);
  pdf.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  std::string widths;
  for (int i = 32; i < 127; ++i) widths += "500 ";
  pdf.object(6, "<< /Type /Font /Subtype /TrueType /BaseFont /Plain /FirstChar 32 /LastChar 126 /Widths [" +
                    widths + "] /FontDescriptor << /Ascent 800 /Descent -200 >> >>");
  // F3: two-byte codes, CID 1 is 1000 units wide, the others 500.
  pdf.object(
      8,
      "<< /Type /Font /Subtype /Type0 /BaseFont /Cid /Encoding /Identity-H /DescendantFonts "
      "[<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Cid /DW 500 /W [1 [1000]] >>] /ToUnicode 10 0 R >>");
  // Its space is code 3, in a range of its ToUnicode map.
  pdf.stream(
      10, "",
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <0000> <FFFF> "
      "endcodespacerange 1 beginbfchar <0041> <0041> endbfchar 1 beginbfrange <0001> <0005> "
      "<001E> endbfrange endcmap CMapName currentdict /CMap defineresource pop end end");
  // F4: Helvetica with codes renamed, whose widths are therefore unknown.
  pdf.object(
      9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [65 /B /C /D] >> >>");
  if (extra) extra(pdf);
  pdf.end_revision("/Root 1 0 R");
  return load_document(pdf.bytes());
}

// The page's content as the reader would see it, joined.
std::string content_of(PdfDocument& document) {
  const PdfObject contents = document.pages()[0].get("Contents");
  if (contents.is_stream()) return contents.stream_data();
  std::string text;
  for (const auto& s : contents.items()) text += s.stream_data() + "\n";
  return text;
}

bool erase(PdfDocument& document, float x, float y, float w, float h) {
  PdfObject page = document.pages()[0];
  return erase_text_in_box(document, page, {x, y, w, h}).erased();
}

TEST(TextErase, StringsWhoseExtentReachesIntoTheBoxGoAndOthersStay) {
  struct Case {
    const char* name;
    std::string content;
    MappedRect box;
    std::vector<std::string> gone;
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {"start inside", "BT /F1 12 Tf 100 700 Td (Hello) Tj ET", {90, 690, 50, 20}, {"Hello"}, {}},
      {"starts left of the box and runs into it",
       "BT /F2 10 Tf 40 700 Td (Runaway) Tj ET",  // 35 points wide: 40..75
       {70, 695, 50, 15},
       {"Runaway"},
       {}},
      {"ends just before the box",
       "BT /F2 10 Tf 40 700 Td (Runaway) Tj ET",
       {78, 695, 50, 15},
       {},
       {"Runaway"}},
      {"words beside the box in the same line",
       "BT /F1 12 Tf 100 700 Td (Left ) Tj (Secret) Tj ( Right) Tj ET",
       // Helvetica at 12 points: "Left " runs to 123.35, "Secret" to 158.03.
       {127, 697, 28, 12},
       {"Secret"},
       {"Left", "Right"}},
      {"an edit takes the whole TJ its box reaches",
       "BT /F2 10 Tf 100 700 Td [(Alpha) -500 (Beta) 200 (Gamma)] TJ (Next) Tj ET",  // Beta at 130..150
       {132, 698, 10, 8},
       {"Alpha", "Beta", "Gamma"},
       {"[ -2500 -500 -2000 200 -2500 ] TJ", "(Next) Tj"}},
      {"scaled by cm", "q 2 0 0 2 0 0 cm BT /F1 12 Tf 50 350 Td (x) Tj ET Q", {98, 698, 6, 6}, {"(x)"}, {}},
      {"moved by TL and T*",
       "BT /F1 12 Tf 100 700 Td 14 TL (first) Tj T* (second) Tj ET",
       {100, 684, 30, 8},
       {"second"},
       {"first"}},
      {"moved by TD and the quote",
       "BT /F1 12 Tf 100 700 Td 0 -14 TD (one) Tj (two) ' ET",
       {100, 670, 30, 8},
       {"two"},
       {"one"}},
      {"the double quote sets spacing and moves",
       "BT /F1 12 Tf 100 700 Td 14 TL 1 0.5 (quoted) \" ET",
       {100, 684, 30, 8},
       {"quoted"},
       {}},
      {"the next line stays",
       "BT /F1 12 Tf 100 700 Td 14 TL (upper) Tj T* (lower) Tj ET",
       {98, 697, 60, 12},
       {"upper"},
       {"lower"}},
      // F2's line band is 700 - 2 .. 700 + 8; its core without a fifth at each end is 700 .. 706.
      {"a box only grazing the tops of a line",
       "BT /F2 10 Tf 100 700 Td (grazed) Tj ET",
       {100, 706.5f, 40, 14},
       {},
       {"grazed"}},
      {"a box reaching into the core of a line",
       "BT /F2 10 Tf 100 700 Td (reached) Tj ET",
       {100, 705, 40, 14},
       {"reached"},
       {}},
      {"text rise lifts a string out of the box",
       "BT /F1 12 Tf 5 Ts 100 700 Td (raised) Tj ET",
       {98, 690, 60, 12},
       {},
       {"raised"}},
      {"two-byte codes advance by their CIDs' widths",
       // 0001 is 10 points, 0041 5: the second string starts at 115.
       "BT /F3 10 Tf 100 700 Td <00010041> Tj <0042> Tj ET",
       {116, 698, 3, 5},
       {"<0042>"},
       {"<00010041>"}},
      {"unknown widths reach far: a later string may be under the box",
       // "ABC" may be 0 to 33 points wide, so "Later" may start anywhere up to 133.
       "BT /F4 10 Tf 100 700 Td (ABC) Tj (Later) Tj ET",
       {135, 698, 3, 5},
       {"Later"},
       {"ABC"}},
      {"text matrix", "BT /F1 1 Tf 12 0 0 12 300 400 Tm (placed) Tj ET", {310, 398, 5, 5}, {"placed"}, {}},
      {"more Q than q keeps the last matrix",
       "Q Q BT /F1 12 Tf 100 700 Td (kept) Tj ET",
       {400, 100, 10, 10},
       {},
       {"kept"}},
      {"a cm with a name is passed over",
       "2 0 /a 2 0 0 cm BT /F1 12 Tf 100 700 Td (one) Tj ET",
       {98, 698, 10, 8},
       {"one"},
       {}},
      // Readers take the last operands, so the text is shown at 300, 700.
      {"extra operands: the last ones count",
       "BT /F1 12 Tf 999 100 700 Td 200 0 Td (moved) Tj ET",
       {298, 698, 40, 8},
       {"moved"},
       {}},
      {"a Q inside a text object brings back the text position",
       "BT /F1 12 Tf 100 700 Td q 200 0 Td Q (back) Tj ET",
       {98, 698, 30, 8},
       {"back"},
       {}},
  };
  for (const auto& c : cases) {
    PdfDocument document = page_with(c.content);
    const bool changed = erase(document, c.box.llx, c.box.lly, c.box.pw, c.box.ph);
    EXPECT_EQ(changed, !c.gone.empty()) << c.name;
    const std::string after = content_of(document);
    for (const auto& word : c.gone) EXPECT_EQ(after.find(word), std::string::npos) << c.name << ": " << after;
    for (const auto& word : c.kept) EXPECT_NE(after.find(word), std::string::npos) << c.name << ": " << after;
  }
}

TEST(TextErase, RemovedStringsLeaveTheirWidthSoTheRestKeepsItsPlace) {
  // Helvetica's "Secret" is 2.890 em wide; the gap is written in thousandths
  // of the font size, negative to move right.
  PdfDocument document = page_with("BT /F1 12 Tf 100 700 Td (Secret) Tj ( Right) Tj ET");
  ASSERT_TRUE(erase(document, 110, 698, 10, 6));
  const auto ops = rz::pdf::parse_content_stream(content_of(document));
  std::vector<std::string> names;
  for (const auto& op : ops) names.push_back(op.op);
  ASSERT_EQ(names, (std::vector<std::string>{"BT", "Tf", "Td", "TJ", "Tj", "ET"}));
  const PdfObject gap = ops[3].operands[0];
  ASSERT_EQ(gap.size(), 1u);
  EXPECT_NEAR(gap.at(0).number_value(), -2890, 0.01);
}

TEST(TextErase, NothingToTakeLeavesThePageAsItWas) {
  // An empty string, text beside the box, and content that cannot be read
  // (the caller then covers the old text).
  for (const std::string content : {"BT /F1 12 Tf 100 700 Td () Tj ET", "BT /F1 12 Tf 300 300 Td (x) Tj ET",
                                    "BT /F1 12 Tf 100 700 Td (broken Tj ET"}) {
    PdfDocument document = page_with(content);
    const PdfObject before = document.pages()[0].get("Contents");
    EXPECT_FALSE(erase(document, 90, 690, 50, 20)) << content;
    EXPECT_TRUE(document.pages()[0].get("Contents").same_object(before)) << content;
  }
}

TEST(TextErase, TheOutcomeTellsNoTextUnderTheBoxFromContentThatCouldNotBeRead) {
  using Kind = TextEraseOutcome::Kind;
  const struct {
    std::string content;
    Kind kind;
    const char* reason;  // a part of the reason; empty when there is none
  } cases[] = {
      {"BT /F1 12 Tf 100 700 Td (Hello) Tj ET", Kind::Erased, ""},
      {"BT /F1 12 Tf 300 300 Td (x) Tj ET", Kind::NothingUnderBox, ""},
      {"BT /F1 12 Tf 100 700 Td (broken Tj ET", Kind::Unreadable, "the page content cannot be read"},
  };
  for (const auto& c : cases) {
    PdfDocument document = page_with(c.content);
    PdfObject page = document.pages()[0];
    const TextEraseOutcome outcome = erase_text_in_box(document, page, {90, 690, 50, 20});
    EXPECT_EQ(outcome.kind, c.kind) << c.content;
    EXPECT_EQ(outcome.erased(), c.kind == Kind::Erased) << c.content;
    if (*c.reason) {
      EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason;
    } else {
      EXPECT_EQ(outcome.reason, "") << c.content;
    }
  }
}

TEST(TextErase, ReplacementTextOfMarkedContentGoesWithTheString) {
  PdfDocument document = page_with(
      "/Span << /ActualText (Secret) /Lang (en) >> BDC BT /F1 12 Tf 100 700 Td <536563726574> Tj ET EMC");
  ASSERT_TRUE(erase(document, 100, 698, 10, 6));
  const std::string after = content_of(document);
  EXPECT_EQ(after.find("ActualText"), std::string::npos) << after;
  EXPECT_NE(after.find("/Lang"), std::string::npos) << after;
}

TEST(TextErase, ReplacementTextOfNamedPropertiesGoesToo) {
  PdfDocument document =
      page_with("/Span /P0 BDC BT /F1 12 Tf 100 700 Td <536563726574> Tj ET EMC /Span /P1 BDC EMC",
                "/Properties << /P0 << /ActualText (Secret) /Lang (en) >> /P1 << /ActualText (Other) >> >>");
  ASSERT_TRUE(erase(document, 100, 698, 10, 6));
  const std::string after = content_of(document);
  EXPECT_EQ(after.find("Secret"), std::string::npos) << after;
  EXPECT_NE(after.find("/Lang (en)"), std::string::npos) << after;  // written inline
  const PdfObject properties = document.pages()[0].get("Resources").get("Properties");
  EXPECT_FALSE(properties.has("P0"));
  EXPECT_TRUE(properties.has("P1"));  // still used, and not around removed text
}

TEST(TextErase, TextInAFormIsErasedInACopyForThisPage) {
  PdfDocument document =
      page_with("q 1 0 0 1 100 600 cm /Fm1 Do Q", "/XObject << /Fm1 7 0 R >>", [](RawPdf& pdf) {
        pdf.stream(7,
                   "/Type /XObject /Subtype /Form /BBox [0 0 200 50] /Resources << /Font << /F1 5 0 R >> >>",
                   "BT /F1 12 Tf 10 10 Td (InForm) Tj ET");
      });
  const PdfObject original = document.object({7, 0});
  ASSERT_TRUE(erase(document, 105, 605, 30, 10));
  EXPECT_NE(original.stream_data().find("InForm"), std::string::npos);  // other users keep it
  const PdfObject xobjects = document.pages()[0].get("Resources").get("XObject");
  EXPECT_FALSE(xobjects.has("Fm1"));
  ASSERT_EQ(xobjects.keys().size(), 1u);
  const PdfObject copy = xobjects.get(xobjects.keys()[0]);
  EXPECT_EQ(copy.stream_data().find("InForm"), std::string::npos);
  EXPECT_NE(content_of(document).find("/" + xobjects.keys()[0] + " Do"), std::string::npos);

  // A box away from the form's box leaves the form alone.
  PdfDocument away =
      page_with("q 1 0 0 1 100 600 cm /Fm1 Do Q", "/XObject << /Fm1 7 0 R >>", [](RawPdf& pdf) {
        pdf.stream(7, "/Type /XObject /Subtype /Form /BBox [0 0 200 50]",
                   "BT /F1 12 Tf 10 10 Td (InForm) Tj ET");
      });
  EXPECT_FALSE(erase(away, 10, 10, 30, 10));
}

TEST(TextErase, SeveralContentStreamsAreReadAsOneAndReplacedByANewOne) {
  // The first stream ends right after an operator: joined without a break,
  // "Tj" and "ET" would run together.
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Resources << /Font << /F1 5 0 R >> >> "
             "/Contents [4 0 R 6 0 R] >>");
  pdf.stream(4, "", "BT /F1 12 Tf 100 700 Td (Split) Tj");
  pdf.stream(6, "", "ET BT /F1 12 Tf 300 700 Td (Other) Tj ET");
  pdf.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  pdf.end_revision("/Root 1 0 R");
  PdfDocument document = load_document(pdf.bytes());
  const PdfObject first = document.object({4, 0});
  ASSERT_TRUE(erase(document, 100, 698, 10, 6));
  const PdfObject contents = document.pages()[0].get("Contents");
  ASSERT_TRUE(contents.is_stream());
  EXPECT_FALSE(contents.same_object(first));
  EXPECT_EQ(contents.stream_data().find("Split"), std::string::npos);
  EXPECT_NE(contents.stream_data().find("(Other) Tj"), std::string::npos);
  EXPECT_NE(first.stream_data().find("Split"), std::string::npos);  // the old stream object is not changed
}

TEST(Redact, OnlyTheWordsUnderTheBoxLeaveAStringWhenWidthsAreKnown) {
  struct Case {
    const char* name;
    std::string content;
    MappedRect box;
    std::string expected;
  };
  // Helvetica 12: "Keep " is 31.356 points, "Classified" 52.008; F2 glyphs are 5 points.
  const std::vector<Case> cases = {
      {"a word inside a line",
       "BT /F1 12 Tf 50 200 Td (Keep Classified tail) Tj ET",
       {82, 198, 50, 8},
       "BT\n/F1 12 Tf\n50 200 Td\n[ (Keep ) -4334 ( tail) ] TJ\nET\n"},
      {"a word running into the box goes whole",
       "BT /F2 10 Tf 100 700 Td (ab cd ef) Tj ET",
       {121, 698, 3, 5},
       "BT\n/F2 10 Tf\n100 700 Td\n[ (ab ) -1000 ( ef) ] TJ\nET\n"},
      {"words end at wide gaps, not at kerning",
       "BT /F2 10 Tf 100 700 Td [(ab) 20 (cd) -250 (ef)] TJ ET",
       {111, 698, 2, 5},
       "BT\n/F2 10 Tf\n100 700 Td\n[ -1000 20 -1000 -250 (ef) ] TJ\nET\n"},
      {"the end of a quoted line",
       "BT /F2 10 Tf 100 700 Td 12 TL (ab cd) ' ET",
       {116, 686, 20, 5},
       "BT\n/F2 10 Tf\n100 700 Td\n12 TL\nT*\n[ (ab ) -1000 ] TJ\nET\n"},
      {"spaces of a two-byte font come from its ToUnicode map",
       "BT /F3 10 Tf 100 700 Td <004100030042004300030044> Tj ET",
       {111, 698, 2, 5},
       "BT\n/F3 10 Tf\n100 700 Td\n[ <00410003> -1000 <00030044> ] TJ\nET\n"},
      {"unknown widths empty the whole string",
       "BT /F4 10 Tf 100 700 Td (ABCD) Tj ET",
       {101, 698, 2, 5},
       "BT\n/F4 10 Tf\n100 700 Td\n() Tj\nET\n"},
  };
  for (const auto& c : cases) {
    PdfDocument document = page_with(c.content);
    PdfObject page = document.pages()[0];
    std::string pending;
    redact_content_in_box(document, page, 1, pending, c.box, {0, 0, 0});
    EXPECT_EQ(content_of(document), c.expected) << c.name;
  }
}

// A glyph is drawn over its width from where it starts, whatever the spacing
// makes of the advance: negative character spacing, mirrored scaling and TJ
// numbers moving back draw glyphs beyond the start-to-end span. F2 glyphs
// are 5 points wide.
TEST(Redact, GlyphsDrawnBeyondTheirAdvanceAreTaken) {
  const std::string huge = "1" + std::string(300, '0') + ".0";
  struct Case {
    const char* name;
    std::string content;
    MappedRect box;
  };
  const std::vector<Case> cases = {
      // Each glyph moves 5 points back: drawn over 85..105, the span is 80..100.
      {"negative character spacing", "BT /F2 10 Tf -10 Tc 100 700 Td (Secret) Tj ET", {101, 698, 3, 5}},
      {"negative character spacing in a TJ", "BT /F2 10 Tf -10 Tc 100 700 Td [(Sec) 0 (ret)] TJ ET",
       {101, 698, 3, 5}},
      // Mirrored: each glyph drawn leftwards from its origin, the origins move right.
      {"negative scaling and spacing", "BT /F2 10 Tf -100 Tz -10 Tc 100 700 Td (Secret) Tj ET", {96, 698, 3, 5}},
      {"positions beyond what numbers hold",
       "BT /F2 10 Tf " + huge + " 0 0 " + huge + " 100 700 Tm " + huge + " Tc (Secret) Tj ET", {101, 698, 3, 5}},
  };
  for (const auto& c : cases) {
    PdfDocument document = page_with(c.content);
    PdfObject page = document.pages()[0];
    std::string pending;
    redact_content_in_box(document, page, 1, pending, c.box, {0, 0, 0});
    const std::string after = content_of(document);
    for (const char* piece : {"Secret", "Sec", "ret"}) {
      EXPECT_EQ(after.find(piece), std::string::npos) << c.name << ": " << after;
    }
  }
  // An edit of text (which takes whole strings) sees the same extent.
  PdfDocument edited = page_with("BT /F2 10 Tf -10 Tc 100 700 Td (Over) Tj ET");
  EXPECT_TRUE(erase(edited, 101, 698, 3, 5));
  EXPECT_EQ(content_of(edited).find("Over"), std::string::npos);
}

TEST(Redact, OddContentIsWalkedWithoutHarm) {
  // Operators with missing or strange operands, zero and huge sizes, XObjects
  // that are not there: each is passed over, and text under the box still goes.
  for (const std::string odd : {"Tf",
                                "/F1 Tf",
                                "/Missing 12 Tf",
                                "/F1 0 Tf",
                                "/F1 1e30 Tf",
                                "0 Tz",
                                "-100 Tz",
                                "1e300 0 0 1e300 0 0 cm",
                                "q 0 0 0 0 0 0 cm Q",
                                "TJ",
                                "(x) TJ",
                                "[/name 5 (y)] TJ",
                                "/Nothing Do",
                                "/F1 Do",
                                "Q Q Q",
                                "q q q",
                                "BT ET ET BT",
                                "1 2 3",
                                "/F1 12 Tf 5 Tw 2 Tc -3 Ts 200 TL 50 Tz",
                                "() Tj () ' 1 2 () \""}) {
    PdfDocument document = page_with("BT " + odd + " ET BT /F1 12 Tf 100 700 Td (Target) Tj ET");
    PdfObject page = document.pages()[0];
    std::string pending;
    redact_content_in_box(document, page, 1, pending, {98, 698, 40, 8}, {0, 0, 0});
    EXPECT_EQ(content_of(document).find("Target"), std::string::npos) << odd;
  }
}

}  // namespace
}  // namespace rz::engine
