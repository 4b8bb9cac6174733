// Pages between documents (inserting a file's pages, copying one page) and
// splitting, read back with qpdf and poppler.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/organize/page_edits.h"
#include "pdf_engine/organize/split.h"
#include "pdf_engine/organize/transfer_pages.h"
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
using Texts = std::vector<std::string>;

TEST(InsertPdfPages, PlacesTheFilesPagesAfterTheGivenPage) {
  TempDir dir;
  const auto target = rz::test::simple_pdf(3).bytes();
  const auto source = dir.file("source.pdf");
  rz::test::write_file(source, rz::test::self_linked_pdf(2).bytes());
  struct Case {
    std::uint32_t after;
    Texts texts;
  };
  const std::vector<Case> cases = {
      {1, {"Page 1", "Page 1", "Page 2", "Page 2", "Page 3"}},
      {0, {"Page 1", "Page 2", "Page 1", "Page 2", "Page 3"}},
      {3, {"Page 1", "Page 2", "Page 3", "Page 1", "Page 2"}},
      {99, {"Page 1", "Page 2", "Page 3", "Page 1", "Page 2"}},
  };
  for (const auto& c : cases) {
    const auto [bytes, count] = insert_pdf_pages_bytes(target, source, c.after);
    EXPECT_EQ(count, 5u);
    const auto path = rz::test::checked_pdf(dir, bytes);
    EXPECT_EQ(rz::test::page_texts(path), c.texts);
    // Both links of the incoming first page lead to the incoming second page,
    // the named one made explicit (the source's names stay behind).
    const PdfJson pdf(path);
    const std::size_t first = std::min<std::size_t>(c.after, 3);
    const auto annots = pdf.page(static_cast<int>(first) + 1).at("/Annots");
    ASSERT_EQ(annots.size(), 2u);
    for (const auto& link : annots) {
      EXPECT_EQ(pdf.resolve(link).at("/Dest").at(0), pdf.page_refs().at(first + 1));
    }
    EXPECT_EQ(pdf.count_type("/Pages"), 1);
    EXPECT_FALSE(pdf.page(static_cast<int>(first) + 1).contains("/StructParents"));
  }
}

TEST(InsertPdfPages, TakesTheHigherVersionAndCopiesASelfInsertAsSeparatePages) {
  TempDir dir;
  const auto newer = dir.file("newer.pdf");
  rz::test::write_file(newer, rz::test::self_linked_pdf(1, "1.7").bytes());
  const auto [bytes, count] = insert_pdf_pages_bytes(rz::test::self_linked_pdf(2, "1.4").bytes(), newer, 0);
  EXPECT_EQ(count, 3u);
  const auto path = rz::test::checked_pdf(dir, bytes);
  EXPECT_NE(rz::test::pdfinfo(path).find("PDF version:     1.7"), std::string::npos);

  const auto same = dir.file("same.pdf");
  rz::test::write_file(same, rz::test::simple_pdf(2).bytes());
  const auto [doubled, total] = insert_pdf_pages_bytes(rz::test::read_file(same), same, 2);
  EXPECT_EQ(total, 4u);
  const auto twice = rz::test::checked_pdf(dir, doubled, "twice.pdf");
  EXPECT_EQ(rz::test::page_texts(twice), (Texts{"Page 1", "Page 2", "Page 1", "Page 2"}));
  const auto refs = PdfJson(twice).page_refs();
  EXPECT_EQ(std::set<std::string>(refs.begin(), refs.end()).size(), 4u);

  EXPECT_EQ(rz::test::engine_error_of(
                [&] { insert_pdf_pages_bytes(rz::test::read_file(same), dir.file("missing.pdf"), 0); }),
            "I/O error: No such file or directory (os error 2)");
}

TEST(CopyPage, AppendsThePageWithOnlyWhatItUses) {
  TempDir dir;
  const auto source = rz::test::linked_pdf().bytes();
  const auto target = rz::test::linked_pdf().bytes();
  {
    const auto [bytes, count] = copy_page_between_documents(source, 1, rz::test::simple_pdf(4).bytes());
    EXPECT_EQ(count, 5u);
    const auto path = rz::test::checked_pdf(dir, bytes);
    EXPECT_EQ(rz::test::page_texts(path), (Texts{"Page 1", "Page 2", "Page 3", "Page 4", "Page 1"}));
    EXPECT_EQ(rz::test::page_sizes(path).back(), "500x700");
    const PdfJson pdf(path);
    // Its links led to pages that stayed behind; one image, not four.
    EXPECT_FALSE(pdf.page(5).contains("/Annots") && !pdf.page(5).at("/Annots").empty());
    EXPECT_EQ(pdf.count_images(), 1);
    EXPECT_EQ(pdf.count_type("/Page"), 5);
  }
  {
    // Into a document with an outline: the target's own stays as it was.
    const auto [bytes, count] = copy_page_between_documents(rz::test::simple_pdf(3).bytes(), 2, target);
    EXPECT_EQ(count, 5u);
    const auto path = rz::test::checked_pdf(dir, bytes, "into_linked.pdf");
    EXPECT_EQ(rz::test::page_texts(path).back(), "Page 2");
    EXPECT_EQ(PdfJson(path).outline(),
              (std::vector<std::pair<std::string, int>>{{"One", 1}, {"Three", 3}, {"Named", 3}}));
    EXPECT_EQ(rz::test::rotations(path), (std::vector<int>{0, 90, 90, 90, 0}));
  }
  {
    // A page with a form field brings the field along into the target's form.
    const auto [bytes, count] = copy_page_between_documents(source, 3, rz::test::simple_pdf(1).bytes());
    const auto path = rz::test::checked_pdf(dir, bytes, "field.pdf");
    const PdfJson pdf(path);
    EXPECT_EQ(pdf.resolve(pdf.resolve(pdf.catalog().at("/AcroForm")).at("/Fields")).size(), 1u);
    EXPECT_EQ(rz::test::rotations(path), (std::vector<int>{0, 90}));
  }
}

TEST(CopyPage, RefusesAPageTheSourceLacksBeforeReadingTheTarget) {
  const auto source = rz::test::simple_pdf(3).bytes();
  const Bytes not_a_pdf{'x', 'y'};
  EXPECT_EQ(rz::test::engine_error_of([&] { copy_page_between_documents(source, 4, not_a_pdf); }),
            "Invalid operation: Page 4 out of range (1..=3)");
  EXPECT_EQ(rz::test::engine_error_of([&] { copy_page_between_documents(source, 0, not_a_pdf); }),
            "Invalid operation: Page 0 out of range (1..=3)");
  EXPECT_EQ(rz::test::engine_error_of([&] {
              copy_page_between_documents(source, 1, not_a_pdf);
            }).rfind("PDF engine error: ", 0),
            0u);
}

TEST(Split, CutsIntoPartsOfNPagesNamedAfterTheInput) {
  TempDir dir;
  const auto input = dir.file("report.pdf");
  rz::test::write_file(input, rz::test::simple_pdf(25).bytes());
  const auto parts = split_document(input, dir.path().string(), "every_n", "10");
  ASSERT_EQ(parts.size(), 3u);
  const Texts names{"report_part1_p1-10.pdf", "report_part2_p11-20.pdf", "report_part3_p21-25.pdf"};
  const std::vector<std::pair<std::string, std::string>> ends{
      {"Page 1", "Page 10"}, {"Page 11", "Page 20"}, {"Page 21", "Page 25"}};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i], dir.file(names[i]));
    EXPECT_TRUE(rz::test::qpdf_check(parts[i]));
    const auto texts = rz::test::page_texts(parts[i]);
    EXPECT_EQ(texts.front(), ends[i].first);
    EXPECT_EQ(texts.back(), ends[i].second);
  }
  // A step at least the page count: one part with every page; step 1: one page each.
  EXPECT_EQ(split_document(input, dir.path().string(), "every_n", "25"),
            Texts{dir.file("report_part1_p1-25.pdf")});
  const auto singles = split_document(input, dir.path().string(), "every_n", "1");
  ASSERT_EQ(singles.size(), 25u);
  EXPECT_EQ(singles[2], dir.file("report_part3_p3-3.pdf"));
}

TEST(Split, AFailingPartIsReportedAndLeavesThePartsBeforeItOnly) {
  TempDir dir;
  const auto input = dir.file("report.pdf");
  rz::test::write_file(input, rz::test::simple_pdf(12).bytes());
  // A folder where the second part's file should go makes that part fail.
  std::filesystem::create_directory(dir.file("report_part2_p4-6.pdf"));
  const auto error =
      rz::test::engine_error_of([&] { split_document(input, dir.path().string(), "every_n", "3"); });
  EXPECT_EQ(error.rfind("I/O error: ", 0), 0u) << error;
  EXPECT_TRUE(rz::test::qpdf_check(dir.file("report_part1_p1-3.pdf")));
  for (const char* later : {"report_part3_p7-9.pdf", "report_part4_p10-12.pdf"}) {
    EXPECT_FALSE(std::filesystem::exists(dir.file(later))) << later;
  }
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u);  // the input and part 1: no temporary file stays
  // A folder that does not exist fails the same way, leaving nothing behind.
  EXPECT_NE(rz::test::engine_error_of([&] { split_document(input, dir.file("missing"), "every_n", "3"); }),
            "no error");
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

// Six pages under an outline of nested items, open and closed, with headings
// that open no page, an item that opens a web page, a leaf with a Count of
// its own, an item the catalog names too (so that what it loses shows in
// every part) and, when `looped`, a last item that leads back to the first.
rz::test::RawPdf nested_outline_pdf(bool looped) {
  rz::test::RawPdf pdf("1.7");
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 20 0 R /Marked 21 0 R >>");
  std::string kids;
  for (int i = 0; i < 6; ++i) {
    kids += std::to_string(3 + i) + " 0 R ";
    pdf.object(3 + i, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(10 + i) + " 0 R >>");
    pdf.stream(10 + i, "", "BT /F1 24 Tf 72 300 Td (Page " + std::to_string(i + 1) + ") Tj ET");
  }
  pdf.object(2, "<< /Type /Pages /Kids [" + kids +
                    "] /Count 6 /MediaBox [0 0 500 700] /Resources << /Font << /F1 9 0 R >> >> >>");
  pdf.object(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  const auto dest = [](int page) { return " /Dest [" + std::to_string(2 + page) + " 0 R /Fit]"; };
  pdf.object(20, "<< /Type /Outlines /First 21 0 R /Last 30 0 R /Count 9 >>");
  pdf.object(
      21, "<< /Title (A) /Parent 20 0 R /Next 25 0 R /First 22 0 R /Last 23 0 R /Count 3" + dest(1) + " >>");
  pdf.object(22, "<< /Title (A1) /Parent 21 0 R /Next 23 0 R" + dest(2) + " >>");
  pdf.object(23, "<< /Title (A2) /Parent 21 0 R /Prev 22 0 R /First 24 0 R /Last 24 0 R /Count -1" + dest(3) +
                     " >>");
  pdf.object(24, "<< /Title (A2x) /Parent 23 0 R" + dest(4) + " >>");
  pdf.object(25,
             "<< /Title (B) /Parent 20 0 R /Prev 21 0 R /Next 30 0 R /First 26 0 R /Last 27 0 R /Count 2 >>");
  pdf.object(26,
             "<< /Title (B1) /Parent 25 0 R /Next 27 0 R /A << /S /URI /URI (https://example.org/) >> >>");
  pdf.object(27, "<< /Title (B2) /Parent 25 0 R /Prev 26 0 R /Count 0" + dest(5) + " >>");
  pdf.object(30, "<< /Title (C) /Parent 20 0 R /Prev 25 0 R" + std::string(looped ? " /Next 21 0 R" : "") +
                     " /First 31 0 R /Last 31 0 R /Count -1" + dest(6) + " >>");
  pdf.object(31, "<< /Title (C1) /Parent 30 0 R" + dest(2) + " >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf;
}

// Parts are cut from one loaded document, each undone before the next; each
// must come out as the same pages extracted from a fresh load would: outline,
// links, names, the form, the structure tree and shared resources trimmed
// for that part alone.
TEST(Split, EachPartIsWhatExtractingItsPagesAloneWrites) {
  TempDir dir;
  const auto without_id = [](const std::string& path) {
    auto json = PdfJson(path).raw();
    for (auto& [key, value] : json["qpdf"][1].items()) {
      if (key == "trailer") value["value"].erase("/ID");
    }
    return json;
  };
  using Ranges = std::vector<std::vector<std::uint32_t>>;
  struct Case {
    std::string name;
    rz::test::RawPdf pdf;
    std::vector<std::pair<std::string, Ranges>> splits;
  };
  const std::vector<Case> cases = {
      {"linked.pdf", rz::test::linked_pdf(), {{"1", {{1}, {2}, {3}, {4}}}, {"3", {{1, 2, 3}, {4}}}}},
      {"nested.pdf",
       nested_outline_pdf(false),
       {{"1", {{1}, {2}, {3}, {4}, {5}, {6}}},
        {"2", {{1, 2}, {3, 4}, {5, 6}}},
        {"4", {{1, 2, 3, 4}, {5, 6}}}}},
      {"looped.pdf",
       nested_outline_pdf(true),
       {{"1", {{1}, {2}, {3}, {4}, {5}, {6}}}, {"5", {{1, 2, 3, 4, 5}, {6}}}}},
      {"labelled.pdf",
       rz::test::labelled_pdf(),
       {{"1", {{1}, {2}, {3}, {4}, {5}}}, {"2", {{1, 2}, {3, 4}, {5}}}, {"3", {{1, 2, 3}, {4, 5}}}}},
  };
  for (const auto& c : cases) {
    const auto input = dir.file(c.name);
    rz::test::write_file(input, c.pdf.bytes());
    for (const auto& [step, ranges] : c.splits) {
      const auto parts = split_document(input, dir.path().string(), "every_n", step);
      ASSERT_EQ(parts.size(), ranges.size()) << step;
      for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto alone = dir.file("alone.pdf");
        reorder_or_extract_pages_file(input, alone, ranges[i]);
        EXPECT_EQ(without_id(parts[i]), without_id(alone)) << parts[i];
      }
    }
  }
  // The outline of one part, read back: what stays of the nesting.
  const auto parts = split_document(dir.file("nested.pdf"), dir.path().string(), "every_n", "1");
  EXPECT_EQ(PdfJson(parts[3]).outline(), (std::vector<std::pair<std::string, int>>{{"A", 0}, {"B", 0}}));
  EXPECT_FALSE(PdfJson(parts[3]).catalog().contains("/PageLabels"));
  // The labels of parts read back: each range goes with its pages (the body
  // of i, ii, 1, 2, App-A numbers 1, 2 on its own), not the input's first.
  const auto labelled = split_document(dir.file("labelled.pdf"), dir.path().string(), "every_n", "2");
  const std::vector<Texts> labels{{"r1", "r2"}, {"D1", "D2"}, {"App-A1"}};
  for (std::size_t i = 0; i < labelled.size(); ++i) EXPECT_EQ(rz::test::labels_of(labelled[i]), labels[i]);
}

TEST(Split, ReadsTheStepStrictly) {
  TempDir dir;
  const auto input = dir.file("three.pdf");
  rz::test::write_file(input, rz::test::simple_pdf(3).bytes());
  for (const std::string step : {" 7 ", "+7", "\t2\n"}) {
    EXPECT_FALSE(split_document(input, dir.path().string(), "every_n", step).empty()) << step;
  }
  for (const std::string step : {"-7", "7.0", "seven", "", "+", "++7", "4294967296", "1 2"}) {
    EXPECT_EQ(rz::test::engine_error_of([&] { split_document(input, dir.path().string(), "every_n", step); }),
              "Invalid operation: Step must be a positive integer")
        << step;
  }
  EXPECT_EQ(rz::test::engine_error_of([&] { split_document(input, dir.path().string(), "every_n", "0"); }),
            "Invalid operation: Step must be >= 1");
}

TEST(Split, ExtractsARangeInItsOrderForAnyOtherMode) {
  TempDir dir;
  const auto input = dir.file("deck.final.pdf");
  rz::test::write_file(input, rz::test::simple_pdf(3).bytes());
  for (const std::string mode : {"range", "EVERY_N"}) {
    const auto written = split_document(input, dir.path().string(), mode, "3,1-2");
    ASSERT_EQ(written, Texts{dir.file("deck.final_extracted.pdf")});
    EXPECT_TRUE(rz::test::qpdf_check(written[0]));
    EXPECT_EQ(rz::test::page_texts(written[0]), (Texts{"Page 3", "Page 1", "Page 2"}));
  }
  const auto twice = split_document(input, dir.path().string(), "range", "2,2");
  EXPECT_EQ(rz::test::page_texts(twice[0]), (Texts{"Page 2", "Page 2"}));
  EXPECT_EQ(rz::test::engine_error_of([&] {
              split_document(input, dir.path().string(), "range", "5");
            }).rfind("Invalid operation: ", 0),
            0u);
  EXPECT_EQ(
      rz::test::engine_error_of([&] { split_document(input, dir.file("no/such/folder"), "range", "1"); }),
      "I/O error: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace rz::engine
