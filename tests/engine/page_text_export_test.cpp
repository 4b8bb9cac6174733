// Page texts of a PDF written as text, Markdown and CSV: the blocks, the rows
// and their columns, checked against what pdftotext reads from the same file.

#include "pdf_engine/convert/page_text_export.h"

#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

#include "support/column_pdf.h"
#include "support/engine_errors.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using rz::test::TempDir;

// Small PDFs are written to a temporary directory, exported, and the result is read back and split
// into lines or rows for comparison. The helper here does that splitting: with "\n" for the text
// exports and pdftotext's output, with "\r\n" for CSV. It keeps empty entries between separators
// but adds none after a closing separator, so entry counts match written rows. Later checks index
// into those entries, which is why their count is asserted first. The column splitting and field
// quoting are also tested directly on strings, without a PDF.
std::vector<std::string> lines_of(const std::string& text, const std::string& separator = "\n") {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
       start = end + separator.size()) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Form feeds go as well as spaces because pdftotext ends a page with one, which would otherwise
// stick to the first line of the next page. Tabs and carriage returns stay.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\f')) s.pop_back();
  while (!s.empty() && (s.front() == ' ' || s.front() == '\f')) s.erase(0, 1);
  return s;
}

class TwoColumnExport : public ::testing::Test {
 protected:
  void SetUp() override {
    pdf = dir.file("columns.pdf");
    // Two pages with two columns of six lines; the counts of 24 texts and 13 CSV rows below follow
    // from these numbers.
    test::write_file(pdf, test::two_column_pdf(2, 6));
  }
  TempDir dir;
  std::string pdf;
};

TEST_F(TwoColumnExport, TextHasTheLinesPdftotextReadsInReadingOrder) {
  const std::string out = dir.file("out.txt");
  EXPECT_EQ(write_pdf_text_file(pdf, out, false), 2u);
  const std::string text = test::as_string(test::read_file(out));
  // rfind with position 0 can match only at the start, so this is a prefix test. It is an ASSERT
  // because the substr below needs at least two characters.
  ASSERT_EQ(text.rfind("=== Page 1 ===\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n\n=== Page 2 ===\n"), std::string::npos);
  // The last page closes with a blank line too, not only the pages that another one follows.
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");

  std::vector<std::string> ours, theirs;
  for (const std::string& line : lines_of(text)) {
    // Emptiness is tested before trimming here, so an exported line of nothing but spaces stays as
    // an empty entry and makes the comparison fail.
    if (!line.empty() && line.rfind("=== Page ", 0) != 0) ours.push_back(trimmed(line));
  }
  for (const std::string& line : lines_of(test::pdftotext(pdf))) {
    // Tested after trimming, so a line that holds only pdftotext's form feed is dropped.
    if (!trimmed(line).empty()) theirs.push_back(trimmed(line));
  }
  EXPECT_EQ(ours, theirs);
  // 2 pages x 2 columns x 6 lines. Entries 0 to 5 are the left column of page 1, so entry 6 is the
  // first line of its right column.
  ASSERT_EQ(ours.size(), 24u);
  // The left column is read before the right one.
  EXPECT_EQ(ours[0], test::column_line_text(1, 0, 1));
  EXPECT_EQ(ours[6], test::column_line_text(1, 1, 1));
}

TEST_F(TwoColumnExport, MarkdownBlocksCloseWithARule) {
  const std::string out = dir.file("out.md");
  EXPECT_EQ(write_pdf_text_file(pdf, out, true), 2u);
  const std::string text = test::as_string(test::read_file(out));
  const std::string first = test::column_line_text(1, 0, 1);
  EXPECT_EQ(text.rfind("## Page 1\n\n" + first + "\n", 0), 0u) << text;
  const std::size_t second = text.find("## Page 2\n\n");
  // Must stop here on failure: npos - 6 would be past the end and substr would throw.
  ASSERT_NE(second, std::string::npos);
  // The six characters just before the second heading are the rule and blank line that close page
  // 1.
  EXPECT_EQ(text.substr(second - 6, 6), "\n---\n\n");
  EXPECT_EQ(text.substr(text.size() - 6), "\n---\n\n");
}

TEST_F(TwoColumnExport, CsvHasOneCrlfRowPerLineAsThePageShowsIt) {
  const std::string out = dir.file("out.csv");
  EXPECT_EQ(write_pdf_text_csv(pdf, out), 2u);
  const std::string csv = test::as_string(test::read_file(out));
  // Looks at the first line break only: its LF must directly follow the CR. The row count below
  // covers the others, since a bare LF would not split a row.
  EXPECT_EQ(csv.find('\n'), csv.find("\r\n") + 1) << "rows end with CRLF";
  const auto rows = lines_of(csv, "\r\n");
  // The header plus 2 pages x 6 lines; left and right columns share a row here, while the text
  // export gives them separate lines.
  ASSERT_EQ(rows.size(), 13u) << csv;
  EXPECT_EQ(rows[0], "Page,Line,Columns...");
  // Side by side on the page, side by side in the row.
  EXPECT_EQ(rows[1], "1,1," + test::column_line_text(1, 0, 1) + "," + test::column_line_text(1, 1, 1));
  EXPECT_EQ(rows[6], "1,6," + test::column_line_text(1, 0, 6) + "," + test::column_line_text(1, 1, 6));
  // Line numbers start again at 1 on each page.
  EXPECT_EQ(rows[7], "2,1," + test::column_line_text(2, 0, 1) + "," + test::column_line_text(2, 1, 1));
}

// A price list of three columns, written one column after the other (as
// many producers do), with a gap of two lines before its last row.
Bytes price_list_pdf() {
  // The comma inside "Dried figs, sliced" makes that cell need quotes in the CSV.
  const std::vector<std::vector<std::string>> columns = {
      {"Fruit", "Apples", "Pears", "Dried figs, sliced"}, {"Price", "1.50", "2.25", "3.10"}, {"Qty", "12", "7", "4"}};
  const int xs[] = {72, 260, 400};
  // Baselines fall by 20 from row to row, then by 48 before the last one.
  const int ys[] = {700, 680, 660, 612};
  std::string ops;
  // The outer loop runs over columns, so the stream holds all of Fruit before Price. Rows can come
  // out right only if cells are matched by their height on the page.
  for (std::size_t c = 0; c < columns.size(); ++c) {
    for (std::size_t r = 0; r < columns[c].size(); ++r) {
      // Every cell has its own BT/ET, which resets the text position, so Td acts as an absolute
      // position. Cell texts go in unescaped and must hold no backslash or unpaired parenthesis.
      ops += "BT /F1 12 Tf " + std::to_string(xs[c]) + " " + std::to_string(ys[r]) + " Td (" + columns[c][r] +
             ") Tj ET\n";
    }
  }
  test::RawPdf raw;
  raw.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  raw.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  raw.object(3,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
             "/Contents 5 0 R >>");
  raw.object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  raw.stream(5, "", ops);
  raw.end_revision("/Root 1 0 R");
  return raw.bytes();
}

TEST(PageTextCsv, ATableDrawnColumnByColumnReadsBackRowByRowInOrder) {
  TempDir dir;
  const std::string pdf = dir.file("prices.pdf"), out = dir.file("prices.csv");
  test::write_file(pdf, price_list_pdf());
  EXPECT_EQ(write_pdf_text_csv(pdf, out), 1u);
  const auto rows = lines_of(test::as_string(test::read_file(out)), "\r\n");
  ASSERT_EQ(rows.size(), 5u);
  const std::vector<std::string> cells = {"Fruit,Price,Qty", "Apples,1.50,12", "Pears,2.25,7",
                                          "\"Dried figs, sliced\",3.10,4"};
  std::size_t previous_line = 0;
  for (std::size_t r = 0; r < cells.size(); ++r) {
    const std::string& row = rows[r + 1];
    ASSERT_EQ(row.rfind("1,", 0), 0u) << row;
    const std::size_t comma = row.find(',', 2);
    const std::size_t line = std::stoul(row.substr(2, comma - 2));
    EXPECT_GT(line, previous_line) << row;
    previous_line = line;
    EXPECT_EQ(row.substr(comma + 1), cells[r]);
  }
  // The blank lines of the gap are counted, not written.
  const std::size_t third = std::stoul(rows[3].substr(2)), fourth = std::stoul(rows[4].substr(2));
  // stoul stops at the comma after the number. A difference above 1 means at least one blank line
  // was counted in between.
  EXPECT_GT(fourth, third + 1) << rows[3] << " / " << rows[4];
}

// One page per entry, each the same report (a heading, a three-column table,
// a closing line) shown turned by the entry's Rotate. With `drawn_turned` the
// content is drawn turned back by the same angle, so the page shows upright.
struct TurnedPage {
  int rotate;
  bool drawn_turned;
};

Bytes turned_report_pdf(const std::vector<TurnedPage>& pages) {
  const std::vector<std::tuple<int, int, std::string>> lines = {
      {50, 340, "Quarterly report"}, {50, 310, "Item"},  {160, 310, "Qty"}, {230, 310, "Price"},
      {50, 294, "Apples"},           {160, 294, "12"},   {230, 294, "3,50"}, {50, 278, "Pears"},
      {160, 278, "7"},               {230, 278, "1,25"}, {50, 240, "Closing words of the page."}};
  test::RawPdf raw;
  raw.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  raw.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  std::string kids;
  // Each page takes two numbers, its content stream and then its page object: 4 and 5 for the
  // first page, 6 and 7 for the second.
  int number = 4;
  for (const TurnedPage& page : pages) {
    std::string ops;
    if (page.drawn_turned) {
      // Each matrix undoes its Rotate. For 90, (x, y) goes to (400 - y, x): the heading at (50,
      // 340) is drawn at (60, 50) on a 400 x 300 page, and the clockwise turn shows it at (50,
      // 340) again.
      const char* back = page.rotate == 90    ? "0 1 -1 0 400 0"
                         : page.rotate == 180 ? "-1 0 0 -1 300 400"
                         : page.rotate == 270 ? "0 -1 1 0 0 300"
                                              : "1 0 0 1 0 0";
      ops += std::string("q ") + back + " cm\n";
    }
    for (const auto& [x, y, text] : lines) {
      ops += "BT /F1 " + std::to_string(y == 340 ? 16 : 11) + " Tf " + std::to_string(x) + " " + std::to_string(y) +
             " Td (" + text + ") Tj ET\n";
    }
    if (page.drawn_turned) ops += "Q\n";
    // Only content turned by a quarter needs the box with its sides swapped; 180 % 180 is 0 and
    // keeps 300 x 400.
    const bool sideways = page.drawn_turned && page.rotate % 180 == 90;
    raw.stream(number, "", ops);
    raw.object(number + 1, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::string(sideways ? "400 300" : "300 400") +
                               "] /Rotate " + std::to_string(page.rotate) +
                               " /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(number) + " 0 R >>");
    kids += std::to_string(number + 1) + " 0 R ";
    number += 2;
  }
  // Written last because the Kids list is complete only after the loop.
  raw.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  raw.end_revision("/Root 1 0 R");
  return raw.bytes();
}

// The blocks of a text export, one per page, without their headings.
std::vector<std::string> page_blocks(const std::string& text) {
  std::vector<std::string> blocks;
  for (const std::string& line : lines_of(text)) {
    // A heading opens a new block, and text before the first heading is ignored. Blank lines and
    // outer spaces are dropped, but spacing inside a line still counts in the comparison.
    if (line.rfind("=== Page ", 0) == 0) blocks.emplace_back();
    else if (!blocks.empty() && !trimmed(line).empty()) blocks.back() += trimmed(line) + "\n";
  }
  return blocks;
}

TEST(PageTextExport, ATurnedPageReadsAsTheSamePageUpright) {
  // Pages turned by their Rotate (as Rotate Right or Left leaves them) and
  // pages whose turned content the Rotate shows upright, beside upright ones.
  const std::vector<TurnedPage> pages = {{0, false},  {90, false}, {180, false}, {270, false},
                                         {90, true},  {180, true}, {270, true},  {0, false}};
  TempDir dir;
  const std::string pdf = dir.file("turned.pdf"), text = dir.file("turned.txt"), csv = dir.file("turned.csv");
  test::write_file(pdf, turned_report_pdf(pages));

  ASSERT_EQ(write_pdf_text_file(pdf, text, false), pages.size());
  const auto blocks = page_blocks(test::as_string(test::read_file(text)));
  ASSERT_EQ(blocks.size(), pages.size());
  // Ties the reference block to real text; otherwise blocks that were all empty would compare
  // equal.
  EXPECT_EQ(blocks[0].rfind("Quarterly report\n", 0), 0u) << blocks[0];
  for (std::size_t i = 1; i < pages.size(); ++i) {
    EXPECT_EQ(blocks[i], blocks[0]) << "Rotate " << pages[i].rotate << (pages[i].drawn_turned ? ", drawn turned" : "");
  }

  ASSERT_EQ(write_pdf_text_csv(pdf, csv), pages.size());
  std::vector<std::vector<std::string>> rows(pages.size());
  for (const std::string& row : lines_of(test::as_string(test::read_file(csv)), "\r\n")) {
    const std::size_t comma = row.find(',');
    if (row.rfind("Page,", 0) == 0 || comma == std::string::npos) continue;
    // The page number picks the slot (page 3 goes to rows[2]) and is cut off, so rows of different
    // pages can be equal. The line number stays and is compared too.
    rows[std::stoul(row.substr(0, comma)) - 1].push_back(row.substr(comma + 1));
  }
  const std::vector<std::string> upright = {"1,Quarterly report", "2,Item,Qty,Price", "3,Apples,12,\"3,50\"",
                                            "4,Pears,7,\"1,25\""};
  // Heading, three table rows and closing line. The closing row is left out of the fixed list, so
  // its line number only has to agree between pages.
  ASSERT_EQ(rows[0].size(), 5u);
  EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + 4), upright);
  for (std::size_t i = 1; i < pages.size(); ++i) {
    EXPECT_EQ(rows[i], rows[0]) << "Rotate " << pages[i].rotate << (pages[i].drawn_turned ? ", drawn turned" : "");
  }
}

TEST(CsvColumns, SplitAtTabsAndRunsOfSpacesAndQuotedWhenNeeded) {
  // One space stays inside a column, while a tab or two or more spaces end it. Mixed runs count as
  // one break and the edges give no empty columns: "\t lead  \t trail\t" yields just "lead" and
  // "trail". A lone carriage return does not split.
  const struct {
    std::string line;
    std::vector<std::string> columns;
  } cases[] = {
      {"Name  Total", {"Name", "Total"}},
      {"Name Total", {"Name Total"}},
      {"x\ty", {"x", "y"}},
      {"a    b", {"a", "b"}},
      {"a   b", {"a", "b"}},
      {"\t lead  \t trail\t", {"lead", "trail"}},
      {"a\rb", {"a\rb"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto columns = split_text_columns(c.line);
    EXPECT_EQ(std::vector<std::string>(columns.begin(), columns.end()), c.columns);
  }
  // A comma, quote, CR or LF brings on the quotes, and inner quotes are doubled; an empty field
  // stays empty.
  const struct {
    std::string field, quoted;
  } quoting[] = {
      {"plain", "plain"},   {"", ""},
      {"1,5", "\"1,5\""},   {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a\rb", "\"a\rb\""}, {"a\nb", "\"a\nb\""},
  };
  for (const auto& q : quoting) EXPECT_EQ(quote_csv_field(q.field), q.quoted);
}

TEST(PageTextExport, AMissingOrDamagedPdfIsAPdfErrorAndWritesNothing) {
  TempDir dir;
  const std::string out = dir.file("out.csv");
  const std::string missing = test::engine_error_of([&] { write_pdf_text_csv(dir.file("none.pdf"), out); });
  EXPECT_EQ(missing, "PDF engine error: No such file or directory (os error 2)");
  test::write_file(dir.file("junk.pdf"), std::string("not a pdf at all"));
  EXPECT_EQ(test::engine_error_of([&] {
              write_pdf_text_file(dir.file("junk.pdf"), out, false);
            }).rfind("PDF engine error: ", 0),
            0u);
  // Checked after both failures, which share one output path, so an exporter that created its
  // output before the PDF had loaded would be caught here.
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace rz::engine
