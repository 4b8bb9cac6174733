// Deleting, rotating, inserting blank pages, reordering and extracting, read
// back with qpdf and poppler.

#include "pdf_engine/organize/page_edits.h"

#include <gtest/gtest.h>

#include <functional>

#include "pdf_engine/core/engine_error.h"
#include "support/engine_errors.h"
#include "support/page_fixtures.h"
#include "support/pdf_json.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using nlohmann::json;
using rz::test::PdfJson;
using rz::test::TempDir;
using Pages = std::vector<std::uint32_t>;
using Texts = std::vector<std::string>;

// A 0 stands for a page without text, so numbered({1, 0}) gives "Page 1" and an empty string.
Texts numbered(std::initializer_list<int> numbers) {
  Texts texts;
  for (const int n : numbers) texts.push_back(n ? "Page " + std::to_string(n) : "");
  return texts;
}

// Repeated and unknown numbers are ignored: {3, 3, 99} deletes page 3 alone. The refusals look at
// what is left after that, so {0} counts as no selection and {5, 1, 2, 3, 4, 1, 6} as all five
// pages.
TEST(DeletePages, KeepsTheOtherPagesInOrderAndRefusesEmptyOrTotalSelections) {
  TempDir dir;
  const auto input = dir.file("five.pdf");
  rz::test::write_file(input, rz::test::simple_pdf(5).bytes());
  struct Case {
    Pages pages;
    std::string result;  // remaining texts joined, or the error
  };
  const std::vector<Case> cases = {
      {{3, 3, 99}, "1245"},
      {{1, 2}, "345"},
      {{}, "Invalid operation: No valid page numbers specified to delete"},
      {{0}, "Invalid operation: No valid page numbers specified to delete"},
      {{1, 2, 3, 4, 5}, "Invalid operation: Cannot delete all pages from a PDF document"},
      {{5, 1, 2, 3, 4, 1, 6}, "Invalid operation: Cannot delete all pages from a PDF document"},
  };
  for (const auto& c : cases) {
    const auto output = dir.file("out.pdf");
    // Clears the output of the round before; otherwise the check that a refused call writes
    // nothing would find the old file.
    std::filesystem::remove(output);
    std::string result;
    try {
      const auto left = delete_pages_file(input, output, c.pages);
      EXPECT_TRUE(rz::test::qpdf_check(output));
      // Cuts "Page " off and keeps the digit. With one character per page, the length of the
      // string is also the page count that delete_pages_file returns.
      for (const auto& text : rz::test::page_texts(output)) result += text.substr(5);
      EXPECT_EQ(left, result.size());
    } catch (const EngineError& e) {
      result = e.display();
      EXPECT_FALSE(std::filesystem::exists(output));
    }
    EXPECT_EQ(result, c.result);
  }
}

// A page can be reached from links, outline, open action, named destinations, form fields and the
// structure tree. Each of these is checked, because one reference left over would keep the deleted
// page and its image in the file.
TEST(DeletePages, LeavesNothingThatLeadsToTheDeletedPage) {
  TempDir dir;
  const auto path = rz::test::checked_pdf(dir, delete_pages_bytes(rz::test::linked_pdf().bytes(), {3}));
  EXPECT_EQ(rz::test::page_texts(path), numbered({1, 2, 4}));
  EXPECT_EQ(rz::test::page_sizes(path), (Texts{"500x700", "500x700", "300x400"}));
  EXPECT_EQ(rz::test::rotations(path), (std::vector<int>{0, 90, 90}));

  const PdfJson pdf(path);
  EXPECT_EQ(pdf.count_type("/Page"), 3);
  // Only the link to /Fourth is left on page 1.
  const auto annots = pdf.resolve(pdf.page(1).at("/Annots"));
  ASSERT_EQ(annots.size(), 1u);
  // The surviving link goes by name, which is why /Fourth must also remain in the catalog's /Dests
  // checked below.
  EXPECT_EQ(pdf.resolve(annots[0]).at("/A").at("/D"), "/Fourth");
  // The item for page 3 stays as a heading for its child; the named one goes.
  EXPECT_EQ(pdf.outline(), (std::vector<std::pair<std::string, int>>{{"One", 1}, {"Three", 0}}));
  // The child of "Three" led to page 4, which has moved up to position 3.
  EXPECT_EQ(pdf.raw().at("outlines").at(1).at("kids").at(0).at("destpageposfrom1"), 3);
  const auto catalog = pdf.catalog();
  EXPECT_FALSE(catalog.contains("/OpenAction"));
  // The name tree itself stays, with no entries in it.
  EXPECT_TRUE(pdf.resolve(pdf.resolve(catalog.at("/Names")).at("/Dests")).at("/Names").empty());
  EXPECT_TRUE(pdf.resolve(catalog.at("/Dests")).contains("/Fourth"));
  EXPECT_TRUE(pdf.resolve(pdf.resolve(catalog.at("/AcroForm")).at("/Fields")).empty());
  EXPECT_EQ(
      pdf.count([](const json& d) { return d.value("/Type", "") == "/StructElem" && d.contains("/Pg"); }), 0);
  // The image only page 3 drew is gone with it; the others stay.
  EXPECT_EQ(pdf.count_images(), 3);
}

// Pages 2 to 4 go, and the node that held nothing else is left in the tree with no pages. The
// counts above it have to follow, so the root says 1.
TEST(DeletePages, EmptiedIntermediateNodeStaysWithCountZero) {
  TempDir dir;
  const auto path = rz::test::checked_pdf(dir, delete_pages_bytes(rz::test::linked_pdf().bytes(), {2, 3, 4}));
  EXPECT_EQ(rz::test::page_texts(path), numbered({1}));
  const PdfJson pdf(path);
  // The default of -1 keeps a node without /Count from matching 0.
  EXPECT_EQ(
      pdf.count([](const json& d) { return d.value("/Type", "") == "/Pages" && d.value("/Count", -1) == 0; }),
      1);
  EXPECT_EQ(pdf.resolve(pdf.catalog().at("/Pages")).at("/Count"), 1);
  EXPECT_EQ(pdf.count_images(), 1);
}

// Page 1 without rotation, 2 with its own 270, 3 inheriting 90, 4 with -90,
// 5 with 450.
rz::test::RawPdf turned_pdf() {
  rz::test::RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // Three kids but five pages: node 9 adds three of its own, so objects 3 to 7 are pages 1 to 5.
  // The page size comes from this node as well.
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 9 0 R] /Count 5 /MediaBox [0 0 200 300] >>");
  pdf.object(9, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R 7 0 R] /Count 3 /Rotate 90 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R /Rotate 270 >>");
  pdf.object(5, "<< /Type /Page /Parent 9 0 R >>");
  pdf.object(6, "<< /Type /Page /Parent 9 0 R /Rotate -90 >>");
  pdf.object(7, "<< /Type /Page /Parent 9 0 R /Rotate 450 >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf;
}

// The turn is added to the rotation in effect, inherited or not: page 3 has no /Rotate of its own
// and goes from 90 to 180. An empty list means all pages and unknown numbers are ignored. A page
// listed twice is turned twice: page 2 goes from 270 by 180 to 450, which is 90.
TEST(RotatePages, TurnsFromTheRotationEachPageShows) {
  TempDir dir;
  const auto input = turned_pdf().bytes();
  struct Case {
    Pages pages;
    std::int64_t degrees;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {{1}, -90, {270, 270, 90, 270, 90}},
      {{2}, 90, {0, 0, 90, 270, 90}},
      {{3}, 90, {0, 270, 180, 270, 90}},
      {{}, 0, {0, 270, 90, 270, 90}},
      {{}, 90, {90, 0, 180, 0, 180}},
      {{2, 2}, 90, {0, 90, 90, 270, 90}},
      {{7, 0}, 90, {0, 270, 90, 270, 90}},
      {{1, 5}, -720, {0, 270, 90, 270, 90}},
      // Reduced before adding: no overflow at the ends of the range.
      {{1}, 9223372036854775710, {270}},
      {{1}, -9223372036854775710, {90}},
  };
  for (const auto& c : cases) {
    const auto path = rz::test::checked_pdf(dir, rotate_pages_bytes(input, c.pages, c.degrees));
    auto got = rz::test::rotations(path);
    // Cases that list a single value are about page 1 alone, so the other pages are left out of
    // the comparison.
    if (c.expected.size() == 1) got.resize(1);
    EXPECT_EQ(got, c.expected) << c.degrees;
  }
  // The file form writes the same, and its output may be its input.
  const auto file = dir.file("turned.pdf");
  rz::test::write_file(file, input);
  rotate_pages_file(file, file, {4}, 180);
  // Page 4 showed 270; 180 more make 450, which is 90.
  EXPECT_EQ(rz::test::rotations(file), (std::vector<int>{0, 270, 90, 90, 90}));
}

// The paths do not exist, so getting the angle message instead of an I/O error shows that the
// angle is checked before the file is opened.
TEST(RotatePages, RefusesAnglesThatAreNotQuarterTurnsBeforeReading) {
  for (const std::int64_t degrees : {45, 1, -30, 100}) {
    EXPECT_EQ(rz::test::engine_error_of(
                  [&] { rotate_pages_file("/missing.pdf", "/missing-out.pdf", {}, degrees); }),
              "Invalid operation: Rotation must be a multiple of 90 degrees");
  }
  EXPECT_EQ(rz::test::engine_error_of([&] { rotate_pages_bytes(turned_pdf().bytes(), {1}, 45); }),
            "Invalid operation: Rotation must be a multiple of 90 degrees");
}

TEST(InsertBlankPage, PlacesAnA4PageAndFlattensTheTree) {
  TempDir dir;
  const auto input = dir.file("linked.pdf");
  rz::test::write_file(input, rz::test::linked_pdf().bytes());
  // The blank page goes behind page number "after": 0 puts it in front, and a number past the end,
  // such as 1000, puts it last. blank_index is its resulting position counted from 0.
  struct Case {
    std::uint32_t after;
    std::size_t blank_index;
  };
  for (const auto& c : {Case{0, 0}, Case{1, 1}, Case{4, 4}, Case{1000, 4}}) {
    const auto output = dir.file("blank.pdf");
    EXPECT_EQ(insert_blank_page_file(input, output, c.after), 5u);
    ASSERT_TRUE(rz::test::qpdf_check(output));
    // The expected lists are those of the unedited document with one entry for the blank page put
    // in at its index, so they also check that every other page kept its text, size and rotation.
    Texts texts = numbered({1, 2, 3, 4});
    texts.insert(texts.begin() + static_cast<std::ptrdiff_t>(c.blank_index), "");
    EXPECT_EQ(rz::test::page_texts(output), texts);
    Texts sizes{"500x700", "500x700", "500x700", "300x400"};
    sizes.insert(sizes.begin() + static_cast<std::ptrdiff_t>(c.blank_index), "595x842");
    EXPECT_EQ(rz::test::page_sizes(output), sizes);
    std::vector<int> turns{0, 90, 90, 90};
    turns.insert(turns.begin() + static_cast<std::ptrdiff_t>(c.blank_index), 0);
    // The blank page has rotation 0 even between turned pages; it takes nothing from its
    // neighbours.
    EXPECT_EQ(rz::test::rotations(output), turns);
    const PdfJson pdf(output);
    // All pages now hang directly from one root node, so what they inherited from removed nodes
    // has to be on the pages themselves. The sizes and rotations above would show a loss.
    EXPECT_EQ(pdf.count_type("/Pages"), 1);
    const auto root = pdf.resolve(pdf.catalog().at("/Pages"));
    EXPECT_EQ(root.at("/Count"), 5);
    // The document keeps its outline and links.
    EXPECT_EQ(pdf.outline().size(), 3u);
  }
}

// A /Rotate on the root applies to the new page too, which therefore shows 90 like the page before
// it. Its size is its own and stays 595 x 842, although the root offers a MediaBox of 100 x 100.
TEST(InsertBlankPage, TakesTheRotationTheRootGivesEveryPageAndFillsAnEmptyDocument) {
  rz::test::RawPdf turned;
  turned.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  turned.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /Rotate 90 /MediaBox [0 0 100 100] >>");
  turned.object(3, "<< /Type /Page /Parent 2 0 R >>");
  turned.end_revision("/Root 1 0 R");
  TempDir dir;
  const auto path = rz::test::checked_pdf(dir, insert_blank_page_bytes(turned.bytes(), 1));
  EXPECT_EQ(rz::test::rotations(path), (std::vector<int>{90, 90}));
  EXPECT_EQ(rz::test::page_sizes(path), (Texts{"100x100", "595x842"}));

  rz::test::RawPdf empty;
  empty.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  empty.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  empty.end_revision("/Root 1 0 R");
  // With no pages, "after" 3 lies past the end like any other number, and the blank becomes the
  // first page.
  const auto filled = rz::test::checked_pdf(dir, insert_blank_page_bytes(empty.bytes(), 3), "filled.pdf");
  EXPECT_EQ(rz::test::page_sizes(filled), (Texts{"595x842"}));
}

// The returned number is the length of the new document. The same function extracts when the list
// leaves pages out.
TEST(ReorderPages, ReordersAndRefusesBadListsWithoutWriting) {
  TempDir dir;
  const auto input = dir.file("three.pdf"), output = dir.file("out.pdf");
  rz::test::write_file(input, rz::test::simple_pdf(3).bytes());
  EXPECT_EQ(reorder_or_extract_pages_file(input, output, {3, 1, 2}), 3u);
  EXPECT_TRUE(rz::test::qpdf_check(output));
  EXPECT_EQ(rz::test::page_texts(output), numbered({3, 1, 2}));

  // Removes the good result from above, so that the last check can show that none of the refused
  // lists wrote a file.
  std::filesystem::remove(output);
  // One bad number refuses the whole list, even after good ones: {1, 4} names page 4. Unlike
  // deleting and rotating, which ignore unknown numbers, reordering reports them.
  const std::vector<std::pair<Pages, std::string>> refused = {
      {{}, "Invalid operation: Page list cannot be empty"},
      {{1, 4}, "Invalid operation: Page 4 out of range (1..=3)"},
      {{0}, "Invalid operation: Page 0 out of range (1..=3)"},
      {{2, 4294967295u}, "Invalid operation: Page 4294967295 out of range (1..=3)"},
  };
  for (const auto& [list, message] : refused) {
    const Pages& pages = list;  // a structured binding cannot be captured before clang 16
    EXPECT_EQ(rz::test::engine_error_of([&] { reorder_or_extract_pages_file(input, output, pages); }),
              message);
  }
  EXPECT_FALSE(std::filesystem::exists(output));
}

// Only what the chosen pages lead to is brought along. Page 2 alone leaves one page object and one
// image, and the outline and open action are gone, as their targets stayed behind.
TEST(ReorderPages, AnExtractCarriesOnlyWhatItsPagesUse) {
  TempDir dir;
  const auto input = rz::test::linked_pdf().bytes();
  {
    const auto path = rz::test::checked_pdf(dir, reorder_pages_bytes(input, {2}));
    EXPECT_EQ(rz::test::page_texts(path), numbered({2}));
    EXPECT_EQ(rz::test::rotations(path), (std::vector<int>{90}));
    const PdfJson pdf(path);
    EXPECT_EQ(pdf.count_type("/Page"), 1);
    EXPECT_EQ(pdf.count_images(), 1);
    EXPECT_TRUE(pdf.outline().empty());
    EXPECT_FALSE(pdf.catalog().contains("/OpenAction"));
  }
  {
    // Page 1 keeps none of its three links: they all lead to pages left behind.
    const auto path = rz::test::checked_pdf(dir, reorder_pages_bytes(input, {1, 4}), "two.pdf");
    EXPECT_EQ(rz::test::page_texts(path), numbered({1, 4}));
    const PdfJson pdf(path);
    EXPECT_EQ(pdf.count_images(), 2);
    // A page that lost its links may have no /Annots at all; the empty default makes that a failed
    // count below instead of an exception.
    const auto annots = pdf.resolve(pdf.page(1).value("/Annots", json::array()));
    ASSERT_EQ(annots.size(), 1u);  // the link to /Fourth, which came along
    // "Three" has lost its page and shows 0, but stays on as a heading because the page of its
    // child, page 4, was extracted.
    EXPECT_EQ(pdf.outline(), (std::vector<std::pair<std::string, int>>{{"One", 1}, {"Three", 0}}));
  }
}

// The four pages share one resource dictionary from the root, so an extract has to work out which
// of its entries the page really needs. Dropping too much would lose a drawing without any error,
// which is why doubt counts in favour of keeping.
TEST(ReorderPages, KeepsWhatFormsAndUnreadableContentMayDraw) {
  // Page 1 draws a form without resources of its own, which draws /Im1 from
  // the page's; page 2 draws /Im2; page 3's content cannot be read through;
  // page 4 draws nothing but has a note whose appearance, without resources
  // of its own, draws /Im1.
  rz::test::RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2,
             "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 12 0 R] /Count 4 /MediaBox [0 0 200 200] "
             "/Resources << /XObject << /Fm1 9 0 R /Im1 10 0 R /Im2 11 0 R >> >> >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>");
  pdf.object(5, "<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>");
  pdf.stream(6, "", "/Fm1 Do");
  pdf.stream(7, "", "q 10 0 0 10 0 0 cm /Im2 Do Q");
  pdf.stream(8, "", "q 10 0 0 10 0 0 cm /Im2 Do Q (unterminated");
  pdf.stream(9, "/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "q 50 0 0 50 0 0 cm /Im1 Do Q");
  pdf.object(12,
             "<< /Type /Page /Parent 2 0 R /Annots [<< /Subtype /Square /Rect [0 0 50 50] /AP << /N 13 0 R "
             ">> >>] >>");
  pdf.stream(13, "/Type /XObject /Subtype /Form /BBox [0 0 50 50]", "q 50 0 0 50 0 0 cm /Im1 Do Q");
  // Each image is a single grey pixel whose byte is its object number, so the two differ in
  // content.
  for (const int image : {10, 11}) {
    pdf.stream(
        image,
        "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
        std::string(1, static_cast<char>(image)));
  }
  pdf.end_revision("/Root 1 0 R");
  TempDir dir;
  const auto first = rz::test::checked_pdf(dir, reorder_pages_bytes(pdf.bytes(), {1}), "first.pdf");
  // The image is /Im1, which the page's own content never names. It is found only by reading the
  // content of form /Fm1 as well.
  EXPECT_EQ(PdfJson(first).count_images(), 1);
  EXPECT_EQ(PdfJson(first).count([](const json& d) { return d.value("/Subtype", "") == "/Form"; }), 1);
  const auto second = rz::test::checked_pdf(dir, reorder_pages_bytes(pdf.bytes(), {2}), "second.pdf");
  // Page 2 draws /Im2 and nothing else, so both the form and /Im1 are left out.
  EXPECT_EQ(PdfJson(second).count_images(), 1);
  EXPECT_EQ(PdfJson(second).count([](const json& d) { return d.value("/Subtype", "") == "/Form"; }), 0);
  // (qpdf would rightly complain about the broken content itself.)
  const auto third = dir.file("third.pdf");
  rz::test::write_file(third, reorder_pages_bytes(pdf.bytes(), {3}));
  // The string in page 3's content never closes, so what it draws is unknown. Both images stay,
  // including /Im1, which is not named in the readable part.
  EXPECT_EQ(PdfJson(third).count_images(), 2);
  const auto fourth = rz::test::checked_pdf(dir, reorder_pages_bytes(pdf.bytes(), {4}), "fourth.pdf");
  // The page has no /Contents at all; /Im1 is needed only by the appearance of the note, which
  // falls back on the page's resources.
  EXPECT_EQ(PdfJson(fourth).count_images(), 1);
}

// The same page object must not appear twice in a page tree, and its notes point back at their
// page. Each repeat therefore needs a new page with new annotations whose references are turned to
// the copies.
TEST(ReorderPages, ARepeatedPageIsACopyOfItsOwn) {
  rz::test::RawPdf noted;
  noted.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  noted.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 300] >>");
  noted.object(3,
               "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /Font << /F1 6 0 R >> >> "
               "/Annots [7 0 R 8 0 R] >>");
  noted.object(4, "<< /Type /Page /Parent 2 0 R >>");
  noted.stream(5, "", "BT /F1 20 Tf 20 200 Td (Page 1) Tj ET");
  noted.object(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  // The note and its popup point at each other and at the page, so copying has to remember what it
  // has already copied; following the references blindly would not end.
  noted.object(
      7, "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (note) /P 3 0 R /Popup 8 0 R >>");
  noted.object(8, "<< /Type /Annot /Subtype /Popup /Rect [40 40 100 100] /Parent 7 0 R /P 3 0 R >>");
  noted.end_revision("/Root 1 0 R");

  TempDir dir;
  // The result is also the input of the rotate and delete checks at the end of this test.
  const auto twice = reorder_pages_bytes(noted.bytes(), {1, 2, 1});
  const auto path = rz::test::checked_pdf(dir, twice);
  EXPECT_EQ(rz::test::page_texts(path), numbered({1, 0, 1}));
  const PdfJson pdf(path);
  const auto refs = pdf.page_refs();
  ASSERT_EQ(refs.size(), 3u);
  // The two copies are separate objects, not one object listed twice.
  EXPECT_NE(refs[0], refs[2]);
  // Each copy has its own note and popup, pointing at each other and their page.
  const auto first = pdf.page(1).at("/Annots"), third = pdf.page(3).at("/Annots");
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(third.size(), 2u);
  EXPECT_NE(first, third);
  const auto note = pdf.resolve(third[0]), popup = pdf.resolve(third[1]);
  // The last three checks would fail if the copied note or popup still pointed at the first copy's
  // page, popup or note.
  EXPECT_EQ(note.at("/P"), refs[2]);
  EXPECT_EQ(note.at("/Popup"), third[1]);
  EXPECT_EQ(popup.at("/Parent"), third[0]);

  // Turning or deleting one copy leaves the other.
  const auto turned = rz::test::checked_pdf(dir, rotate_pages_bytes(twice, {3}, 90), "turned.pdf");
  // Rotation is stored in the page object, so with a shared one page 1 would turn too.
  EXPECT_EQ(rz::test::rotations(turned), (std::vector<int>{0, 0, 90}));
  const auto deleted = rz::test::checked_pdf(dir, delete_pages_bytes(twice, {1}), "deleted.pdf");
  EXPECT_EQ(rz::test::page_texts(deleted), numbered({0, 1}));
  // The note and popup of the remaining copy; those of the deleted copy went with it.
  EXPECT_EQ(PdfJson(deleted).count_type("/Annot"), 2);
}

// Page 3 carries a form widget. Its copy needs a widget of its own, and the field list has to grow
// to two, or the second widget would belong to no field the form knows.
TEST(ReorderPages, ARepeatedFormPageGetsAFieldOfItsOwn) {
  TempDir dir;
  const auto path = rz::test::checked_pdf(dir, reorder_pages_bytes(rz::test::linked_pdf().bytes(), {3, 3}));
  EXPECT_EQ(rz::test::page_texts(path), numbered({3, 3}));
  const PdfJson pdf(path);
  const auto fields = pdf.resolve(pdf.resolve(pdf.catalog().at("/AcroForm")).at("/Fields"));
  EXPECT_EQ(fields.size(), 2u);
  EXPECT_NE(pdf.page(1).at("/Annots"), pdf.page(2).at("/Annots"));
}

}  // namespace
}  // namespace rz::engine

namespace rz::engine {
namespace {

// Loops and wrong types wherever a page can be referred to.
rz::test::RawPdf tangled_pdf() {
  // The output must still pass qpdf, so the wrong types sit in places where a walk over pages,
  // links, outline, names or fields has to look before it trusts what it finds.
  rz::test::RawPdf pdf;
  pdf.object(1,
             "<< /Type /Catalog /Pages 2 0 R /Outlines 20 0 R /Names << /Dests 30 0 R >> /Dests (text) "
             "/OpenAction (nothing) /AcroForm << /Fields [40 0 R 41] /CO 7 >> >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 200 200] >>");
  // /Annots leads to object 9, a dictionary where an array belongs.
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /Annots 9 0 R >>");
  // The list mixes null, a number, a link whose destination is a plain number, and the form field
  // 40 where its widget 42 would belong.
  pdf.object(4, "<< /Type /Page /Parent 2 0 R /Annots [null 12 << /Subtype /Link /Dest 4 >> 40 0 R] >>");
  pdf.object(
      5, "<< /Type /Page /Parent 2 0 R /Annots [<< /Subtype /Link /Rect [0 0 9 9] /Dest [4 0 R /Fit] >>] >>");
  pdf.object(9, "<< /Not /An /Array true >>");
  pdf.object(20, "<< /Type /Outlines /First 21 0 R /Last 22 0 R /Count 2 >>");
  // Item 21 is its own first child, and 21 and 22 follow each other as /Next, so both going down
  // and going along the outline lead in circles.
  pdf.object(21, "<< /Title (a) /Parent 20 0 R /Next 22 0 R /First 21 0 R /Dest [4 0 R /Fit] >>");
  pdf.object(22, "<< /Title (b) /Parent 20 0 R /Next 21 0 R /Prev 21 0 R /A << /S /GoTo /D (loop) >> >>");
  // Node 30 lists itself as a kid. In node 31 the name "loop" leads to the name "loop" again, and
  // the final 7 is a key without a value.
  pdf.object(30, "<< /Kids [30 0 R 31 0 R] >>");
  pdf.object(31, "<< /Names [(loop) (loop) (x) [4 0 R /Fit] 7] >>");
  // The field is its own kid. Its widget 42 belongs to the second page, object 4, which is the one
  // the test deletes and repeats.
  pdf.object(40, "<< /FT /Tx /T (f) /Kids [40 0 R 42 0 R] >>");
  pdf.object(42, "<< /Subtype /Widget /Parent 40 0 R /P 4 0 R /Rect [0 0 9 9] >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf;
}

// Reaching the end at all is part of the check: a walk that does not remember visited nodes would
// hang on this input. The page counts then show that the good pages came through.
TEST(PageEditsRobustness, LoopsAndWrongTypesNeitherHangNorBreakTheFile) {
  TempDir dir;
  const auto input = tangled_pdf().bytes();
  const auto deleted = dir.file("deleted.pdf");
  rz::test::write_file(deleted, delete_pages_bytes(input, {2}));
  EXPECT_TRUE(rz::test::qpdf_check(deleted));
  const PdfJson pdf(deleted);
  EXPECT_EQ(pdf.count_type("/Page"), 2);
  // The link to page 2 went with it.
  EXPECT_EQ(pdf.page(2).at("/Annots").size(), 0u);
  // {3, 3} repeats a page whose link leads to a page left behind; {2, 1, 2} repeats the page with
  // the odd annotation list and the form field, with another page between the copies.
  for (const auto& order : {std::vector<std::uint32_t>{3, 3}, std::vector<std::uint32_t>{2, 1, 2}}) {
    const auto path = dir.file("reordered.pdf");
    rz::test::write_file(path, reorder_pages_bytes(input, order));
    EXPECT_TRUE(rz::test::qpdf_check(path));
    // One page per list entry, and repeats count.
    EXPECT_EQ(PdfJson(path).page_refs().size(), order.size());
  }
}

}  // namespace
}  // namespace rz::engine

#include "pdf_engine/organize/transfer_pages.h"

namespace rz::engine {
namespace {

using rz::test::labelled_pdf;
using rz::test::labels_of;
using Labels = std::vector<std::string>;

// The input has five pages labelled r1, r2, D1, D2 and App-A1. Pages keep the style and prefix of
// their range while the numbers close up or move on: without the cover the old r2 becomes r1, and
// with a blank in front the old r1 becomes r2.
TEST(PageLabels, StayWithThePagesTheyNumber) {
  TempDir dir;
  const auto input = labelled_pdf().bytes();
  const auto other = dir.file("other.pdf");
  rz::test::write_file(other, rz::test::simple_pdf(2).bytes());
  struct Case {
    // The edits are stored as functions and run one by one in the loop below. They capture input
    // and other by reference, so both must outlive the table.
    const char* edit;
    std::function<Bytes()> run;
    Labels labels;
  };
  // Added pages take the range of the page before them: a blank behind r2 becomes r3, two pages
  // inserted behind D2 become D3 and D4, and a page copied to the end becomes App-A2. A repeat
  // counts on in the same way, so page 4 listed twice gives D2 and D3. In front of everything, the
  // blank opens the first range as r1.
  const std::vector<Case> cases = {
      {"delete the cover", [&] { return delete_pages_bytes(input, {1}); }, {"r1", "D1", "D2", "App-A1"}},
      {"delete the body", [&] { return delete_pages_bytes(input, {3, 4}); }, {"r1", "r2", "App-A1"}},
      {"extract backwards", [&] { return reorder_pages_bytes(input, {5, 3, 1}); }, {"App-A1", "D1", "r1"}},
      {"reorder with a repeat",
       [&] { return reorder_pages_bytes(input, {1, 3, 2, 4, 4}); },
       {"r1", "D1", "r2", "D2", "D3"}},
      {"blank in front", [&] { return insert_blank_page_bytes(input, 0); }, {"r1", "r2", "r3", "D1", "D2", "App-A1"}},
      {"blank in the front matter",
       [&] { return insert_blank_page_bytes(input, 2); },
       {"r1", "r2", "r3", "D1", "D2", "App-A1"}},
      {"a document inserted into the body",
       [&] { return insert_pdf_pages_bytes(input, other, 4).first; },
       {"r1", "r2", "D1", "D2", "D3", "D4", "App-A1"}},
      {"a page copied to the end",
       [&] { return copy_page_between_documents(rz::test::simple_pdf(2).bytes(), 1, input).first; },
       {"r1", "r2", "D1", "D2", "App-A1", "App-A2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    const auto path = rz::test::checked_pdf(dir, c.run());
    EXPECT_EQ(labels_of(path), c.labels);
  }

  // A document without labels is given none.
  const auto plain = rz::test::checked_pdf(dir, delete_pages_bytes(rz::test::simple_pdf(3).bytes(), {1}));
  // The catalog must not gain a /PageLabels entry just because an edit looked for one.
  EXPECT_FALSE(PdfJson(plain).catalog().contains("/PageLabels"));
}

}  // namespace
}  // namespace rz::engine
