// Page trees that are hostile or broken: very deep, looping, naming one page
// over and over, holding things that are no pages, or lost altogether.
#include <gtest/gtest.h>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/organize/page_edits.h"
#include "support/engine_errors.h"
#include "support/hostile_pdfs.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;
using rz::test::RawPdf;

using rz::test::deep_page_tree;
using rz::test::page_tree_with_kids;
using rz::test::shows_text;

const std::string kFont = rz::test::kHelveticaResources;

// The text of every page, read back from the saved document by poppler.
std::string saved_text(PdfDocument& document) {
  rz::test::TempDir dir;
  const auto path = dir.file("out.pdf");
  save_document_to_path(document, path);
  std::string report;
  EXPECT_TRUE(rz::test::qpdf_check(path, &report)) << report;
  return rz::test::pdftotext(path);
}

TEST(PageTree, AVeryDeepTreeShowsItsPageWithWhatItInherits) {
  auto document = load_document(deep_page_tree(50'000));
  ASSERT_EQ(document.page_count(), 1u);
  EXPECT_EQ(page_media_box(document.pages()[0]), (PageBox{0, 0, 200, 300}));
  EXPECT_NE(saved_text(document).find("Deep"), std::string::npos);
}

TEST(PageTree, LoopsCountEachPageOnceAndARepeatedPageIsACopy) {
  struct Case {
    const char* name;
    std::string kids;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"Kids holding its own node", "3 0 R 2 0 R 4 0 R", {"Three", "Four"}},
      {"a page named twice", "3 0 R 4 0 R 3 0 R", {"Three", "Four", "Three"}},
      {"entries that are no pages", "null 3 0 R 77 0 R 5 0 R 42 4 0 R", {"Three", "Four"}},
  };
  for (const auto& c : cases) {
    auto document = load_document(page_tree_with_kids(c.kids));
    ASSERT_EQ(document.page_count(), c.texts.size()) << c.name;
    const std::string text = saved_text(document);
    std::size_t at = 0;
    for (const auto& expected : c.texts) {
      at = text.find(expected, at);
      EXPECT_NE(at, std::string::npos) << c.name << ": " << expected;
      ++at;
    }
    // Each page carries what it inherited from the node it left.
    for (const auto& page : document.pages()) EXPECT_TRUE(page.get("MediaBox").is_array()) << c.name;
  }
}

// A page listed twice under a node that gives it its font: both pages keep
// the font and survive every edit, and turning one leaves the other.
TEST(PageTree, ARepeatedPageSurvivesEditsAsAPageOfItsOwn) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 2 " + kFont + " >>");
  pdf.object(3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 4 0 R] /Count 2 >>");
  pdf.object(4, "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 200 300] /Contents 5 0 R >>");
  pdf.stream(5, "", shows_text("Potato"));
  pdf.end_revision("/Root 1 0 R");
  auto document = load_document(pdf.bytes());
  ASSERT_EQ(document.page_count(), 2u);
  EXPECT_NE(document.pages()[0].id(), document.pages()[1].id());

  auto turned = load_document(rotate_pages_bytes(pdf.bytes(), {2}, 90));
  ASSERT_EQ(turned.page_count(), 2u);
  EXPECT_EQ(page_rotation(turned.pages()[0]), 0);
  EXPECT_EQ(page_rotation(turned.pages()[1]), 90);
  const std::string text = saved_text(turned);
  EXPECT_NE(text.find("Potato"), text.rfind("Potato"));
  EXPECT_EQ(load_document(delete_pages_bytes(pdf.bytes(), {1})).page_count(), 1u);
  EXPECT_EQ(load_document(reorder_pages_bytes(pdf.bytes(), {2, 1, 2})).page_count(), 3u);
}

TEST(PageTree, APageNamedOverAndOverIsRefusedWithAClearError) {
  // A few bytes a repeat: a million of them would be a million pages.
  EXPECT_EQ(rz::test::engine_error_of([] { load_document(rz::test::page_named_repeatedly(1'000'000)); }),
            "Invalid operation: The page tree names the same pages more than 100000 times");
  EXPECT_EQ(load_document(rz::test::page_named_repeatedly(1000)).page_count(), 1000u);
}

TEST(PageTree, ASoundTreeKeepsItsShape) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.object(3, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 /Rotate 90 >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R >>");
  pdf.object(5, "<< /Type /Page /Parent 3 0 R >>");
  pdf.end_revision("/Root 1 0 R");
  auto document = load_document(pdf.bytes());
  ASSERT_EQ(document.page_count(), 2u);
  EXPECT_EQ(document.pages_root().get("Kids").at(0).id().number, 3u);
  EXPECT_FALSE(document.pages()[0].has("Rotate"));
  EXPECT_EQ(page_rotation(document.pages()[0]), 90);
}

TEST(PageTree, TreesPastTheDepthCapAreRefusedWithAClearError) {
  try {
    load_document(deep_page_tree(static_cast<int>(rz::pdf::kMaxPageTreeDepth) + 1));
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_EQ(e.display(), "Invalid operation: The page tree is nested deeper than " +
                               std::to_string(rz::pdf::kMaxPageTreeDepth) + " levels");
  }
}

// A page whose Parent is another page inherits nothing through it, and
// turning both never turns one twice.
TEST(PageTree, APageNeverInheritsFromAPage) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /Rotate 90 /MediaBox [0 0 100 100] >>");
  pdf.object(4, "<< /Type /Page /Parent 3 0 R >>");
  pdf.end_revision("/Root 1 0 R");
  auto document = load_document(pdf.bytes());
  const auto second = document.pages().at(1);
  EXPECT_EQ(page_rotation(second), 0);
  EXPECT_EQ(page_media_box(second), (PageBox{0, 0, 612, 792}));

  auto turned = load_document(rotate_pages_bytes(pdf.bytes(), {}, 90));
  EXPECT_EQ(turned.pages().at(0).get("Rotate").integer_value(), 180);
  EXPECT_EQ(turned.pages().at(1).get("Rotate").integer_value(), 90);
}

TEST(PageTree, ABrokenTreeWithoutPagesGivesThePageObjectsThatHaveContent) {
  RawPdf pdf;
  // The catalog names a tree that is gone; pages 3 and 6 are intact, 5 has
  // no content (a template, not a page anyone reads).
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] " + kFont + " /Contents 4 0 R >>");
  pdf.stream(4, "", shows_text("First"));
  pdf.object(5, "<< /Type /Page /MediaBox [0 0 200 300] >>");
  pdf.object(6, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] " + kFont + " /Contents 7 0 R >>");
  pdf.stream(7, "", shows_text("Second"));
  pdf.end_revision("/Root 1 0 R");
  auto document = load_document(pdf.bytes());
  ASSERT_EQ(document.page_count(), 2u);
  const std::string text = saved_text(document);
  EXPECT_LT(text.find("First"), text.find("Second"));
  EXPECT_NE(text.find("Second"), std::string::npos);

  // A tree that is only a loop, beside a Page object without content: that
  // blank page is the document's page, as other readers show it.
  RawPdf looping;
  looping.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  looping.object(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
  looping.object(3, "<< /Type /Page /MediaBox [0 0 200 300] >>");
  looping.object(4, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 >>");
  looping.end_revision("/Root 1 0 R");
  auto blank = load_document(looping.bytes());
  ASSERT_EQ(blank.page_count(), 1u);
  EXPECT_EQ(page_media_box(blank.pages()[0]), (PageBox{0, 0, 200, 300}));

  // An empty tree that is sound stays empty.
  RawPdf empty;
  empty.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  empty.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  empty.object(3, "<< /Type /Page /Contents 4 0 R >>");
  empty.stream(4, "", shows_text("Left over"));
  empty.end_revision("/Root 1 0 R");
  EXPECT_EQ(load_document(empty.bytes()).page_count(), 0u);
}

}  // namespace
}  // namespace rz::engine
