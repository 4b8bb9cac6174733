// The Word, PowerPoint and Excel files laid out by the page, and the
// image-rich Word and PowerPoint exports, as the page calls them; read back
// with unzip, xmllint, pugixml and LibreOffice.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <cstdio>
#include <cmath>
#include <pugixml.hpp>

#include "pdf_engine/image/encode.h"
#include "support/commands.h"
#include "support/data_url.h"
#include "support/office_package.h"
#include "support/tools.h"

namespace rz::commands {
namespace {

using rz::test::call_command;
using rz::test::CommandResult;
using rz::test::expect_command_rejected;
using rz::test::expect_command_resolved;
using rz::test::json_quoted;
using rz::test::TempDir;

// Each pixel appends one red, green and blue triple, so the buffer ends at width x height x 3
// bytes: 8 x 8 gives 192. The layout must stay Rgb to match.
Bytes solid_image(std::uint32_t width, std::uint32_t height, bool jpeg) {
  engine::DecodedImage image{width, height, engine::PixelLayout::Rgb, {}};
  for (std::uint32_t i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), {30, 90, 200});
  return jpeg ? engine::encode_jpeg(image, 85) : engine::encode_png(image);
}

// `value` is inserted as it stands and has to be finished JSON, for example an array or an already
// quoted string. Only the output path is quoted here.
std::string with_output(const std::string& key, const std::string& value, const std::string& output) {
  return "{\"" + key + "\":" + value + ",\"outputPath\":" + json_quoted(output) + "}";
}

// unzip -t, xmllint and relationship targets all pass; returns the members.
std::vector<test::ZipMember> checked_package(const std::string& path) {
  // EXPECT is used throughout because a function that returns a value can't use ASSERT. A broken
  // package is therefore reported here and the caller still goes on with whatever members were
  // read.
  EXPECT_TRUE(test::unzip_test(path));
  auto members = test::read_zip(path);
  EXPECT_EQ(test::xmllint_errors(members), "");
  EXPECT_EQ(test::missing_relationship_targets(members), "");
  // Method 8 is deflate in the ZIP format. It is demanded of every member, including pictures that
  // are already compressed.
  for (const auto& m : members) EXPECT_EQ(m.method, 8) << m.name;
  return members;
}

// load_buffer makes its own copy of the text, so the returned document doesn't depend on `members`
// staying alive. Nodes taken from it do depend on the document, so callers keep it in a variable
// while they use them.
pugi::xml_document parse(const std::vector<test::ZipMember>& members, const std::string& name) {
  pugi::xml_document doc;
  const std::string& data = test::member_data(members, name);
  EXPECT_TRUE(doc.load_buffer(data.data(), data.size())) << name;
  return doc;
}

// Converts the file to PDF with LibreOffice and extracts the text from that. `pdf_path` hands the
// PDF back for further checks and gets an empty string if the conversion failed.
std::string libreoffice_text(const std::string& path, const TempDir& dir, std::string* pdf_path = nullptr) {
  const std::string pdf = test::office_to_pdf(path, dir.path().string());
  EXPECT_NE(pdf, "") << "LibreOffice could not load " << path;
  if (pdf_path) *pdf_path = pdf;
  return pdf.empty() ? "" : test::pdftotext(pdf);
}

// Missing pieces are reported one by one and the search goes on, so a single run lists all that
// are absent.
void expect_contains(const std::string& text, const std::vector<std::string>& pieces) {
  for (const auto& piece : pieces)
    EXPECT_NE(text.find(piece), std::string::npos) << piece << " in:\n" << text;
}

TEST(OfficeStructuredDocx, HeadingsRunsTablesAndPicturesOpenInLibreOffice) {
  TempDir dir;
  const std::string jpeg = test::data_url(solid_image(200, 100, true), "image/jpeg");
  // The input gathers edge cases: a run with no text, a control character inside a word, a table
  // row with fewer cells than the first, column shares that don't add up to 100, and a picture
  // wider than the page. The odd colour is six characters long but contains quotes, so a test of
  // length alone would let it through and break the attribute.
  const std::string input =
      R"({"pages":[{"widthPt":595,"heightPt":842,"blocks":[)"
      R"({"kind":"heading","level":1,"text":"Annual <Report>"},)"
      R"({"kind":"heading","level":2,"text":"Second level","align":"center"},)"
      R"({"kind":"heading","level":3,"text":"Third level","fontSize":40},)"
      R"({"kind":"paragraph","isBullet":true,"runs":[{"text":"Bold start ","bold":true},)"
      R"({"text":"italic middle ","italic":true,"fontFamily":"Liberation Serif"},)"
      R"({"text":"blue end","color":"#1e40af","fontSize":100},{"text":""},)"
      R"({"text":" odd\u0001colour","color":"\"a\"b\"c"}]},)"
      R"({"kind":"table","rows":[["Region","Total","Share"],["North","1,200"]],"colWidthsPct":[1,3,1]},)"
      R"({"kind":"image","jpegDataUrl":)" +
      json_quoted(jpeg) +
      R"(,"widthPt":1000,"heightPt":500}]},)"
      R"({"widthPt":300,"heightPt":300,"blocks":[{"kind":"heading","level":1,"text":"Second page"}]}]})";
  const std::string docx = dir.file("report.docx");
  expect_command_resolved(call_command("save_structured_docx", with_output("input", input, docx)), "2");

  const auto members = checked_package(docx);
  // The comparison is by position, so it fixes the order of the members as well as their names.
  // The picture keeps its JPEG form under a .jpg name.
  EXPECT_EQ(test::member_names(members),
            (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                                      "word/styles.xml", "word/document.xml", "word/media/image1.jpg"}));
  const auto doc = parse(members, "word/document.xml");
  const pugi::xml_node body = doc.child("w:document").child("w:body");
  // The first page's section ends in the paragraph after its blocks; the second page's is the body's.
  const pugi::xml_node size = doc.select_node("//w:p/w:pPr/w:sectPr/w:pgSz").node();
  // Word measures pages in twentieths of a point: 595 x 20 = 11900 and 842 x 20 = 16840. The
  // second page gives 300 x 20 = 6000.
  EXPECT_STREQ(size.attribute("w:w").value(), "11900");
  EXPECT_STREQ(size.attribute("w:h").value(), "16840");
  EXPECT_FALSE(size.attribute("w:orient"));
  EXPECT_STREQ(body.child("w:sectPr").child("w:pgSz").attribute("w:w").value(), "6000");
  // Run colours: six hex digits pass, anything else falls back.
  std::vector<std::string> colours;
  for (const auto& x : doc.select_nodes("//w:p[w:pPr/w:ind]/w:r/w:rPr/w:color")) {
    colours.push_back(x.node().attribute("w:val").value());
  }
  // The path picks out the indented bullet paragraph. Its runs give, in order: no colour, no
  // colour, a valid one without its hash sign, and the malformed one. Three of them fall back to
  // 111827.
  EXPECT_EQ(colours, (std::vector<std::string>{"111827", "111827", "1e40af", "111827"}));
  EXPECT_EQ(doc.select_nodes("//w:p[w:pPr/w:ind]/w:r").size(), 4u) << "the empty run is skipped";
  // Properties in the schema's order.
  for (const auto& x : doc.select_nodes("//w:pPr")) {
    std::string order;
    for (const pugi::xml_node child : x.node().children()) order += std::string(child.name()) + " ";
    // Gives the position of a name in the child list, or npos when it is absent. npos is the
    // largest value there is, which matters for the comparisons below.
    const auto at = [&](const char* name) { return order.find(name); };
    const std::size_t jc = at("w:jc");
    if (jc == std::string::npos) continue;
    // If w:spacing were missing, npos would fail this check, so an aligned paragraph must have
    // spacing as well. The indent is optional and is therefore looked for first.
    EXPECT_LT(at("w:spacing"), jc) << order;
    if (at("w:ind") != std::string::npos) {
      EXPECT_LT(at("w:ind"), jc) << order;
    }
  }
  for (const auto& x : doc.select_nodes("//w:rPr[w:color and w:sz]")) {
    std::string order;
    for (const pugi::xml_node child : x.node().children()) order += std::string(child.name()) + " ";
    // WordprocessingML prescribes the order of these children, and a strict reader can reject a
    // file that breaks it. The filter above takes only runs that have both, so neither search
    // returns npos.
    EXPECT_LT(order.find("w:color"), order.find("w:sz")) << order;
  }
  const pugi::xml_node extent = doc.select_node("//wp:extent").node();
  // The text width is 595 - 2 x 54 = 487 points, and at 12700 units to the point that is 6184900.
  // The picture asked for 1000 x 500, so its height shrinks by the same factor to 243.5 points, or
  // 3092450.
  EXPECT_STREQ(extent.attribute("cx").value(), "6184900");  // 487 points: the text width
  EXPECT_STREQ(extent.attribute("cy").value(), "3092450");
  std::vector<std::string> grid;
  for (const auto& x : doc.select_nodes("//w:gridCol")) grid.push_back(x.node().attribute("w:w").value());
  // Shares 1, 3 and 1 are taken relative to their sum of 5. The text width is 487 x 20 = 9740
  // twentieths, so one share is 1948 and three are 5844.
  EXPECT_EQ(grid, (std::vector<std::string>{"1948", "5844", "1948"}));

  std::string pdf;
  const std::string text = libreoffice_text(docx, dir, &pdf);
  // "oddcolour" in one word shows that the control character was dropped without a replacement.
  // The angle brackets must come back as plain text.
  expect_contains(text, {"Annual <Report>", "Second level", "Third level", "Bold start", "italic middle",
                         "blue end", "oddcolour", "Region", "Share", "North", "1,200", "Second page"});
  const test::RunResult images = test::run_program({"pdfimages", "-list", pdf});
  EXPECT_EQ(images.status, 0);
  // pdfimages lists pixel sizes. The picture still has its 200 x 100 pixels: fitting changed the
  // size on the page, not the image data.
  EXPECT_NE(images.out.find("200   100"), std::string::npos) << images.out;
}

// A document whose pages differ in size: every page keeps its own size and
// orientation (a run of pages of one size is one section), and a picture is
// fitted to the text area of its own page.
TEST(OfficeStructuredDocx, EveryPageKeepsItsOwnSizeAndItsPictureFitsIt) {
  TempDir dir;
  const std::string jpeg = test::data_url(solid_image(8, 8, true), "image/jpeg");
  // These two lambdas paste their text into JSON without escaping, so the words passed in must
  // contain no quotes or backslashes.
  const auto page = [](int width, int height, const std::string& blocks) {
    return R"({"widthPt":)" + std::to_string(width) + R"(,"heightPt":)" + std::to_string(height) +
           R"(,"blocks":[)" + blocks + "]}";
  };
  const auto words = [](const std::string& text) { return R"({"kind":"paragraph","runs":[{"text":")" + text + R"("}]})"; };
  const std::string input = R"({"pages":[)" + page(612, 792, words("First upright page")) + "," +
                            page(612, 792, words("Second upright page")) + "," +
                            page(792, 612, words("Third page lies on its side")) + "," +
                            page(420, 595, words("Fourth small page") + R"(,{"kind":"image","jpegDataUrl":)" +
                                               json_quoted(jpeg) + R"(,"widthPt":600,"heightPt":300})") +
                            "]}";
  const std::string docx = dir.file("sizes.docx");
  // The answer counts pages, not sections: four pages here, though the document has three
  // sections.
  expect_command_resolved(call_command("save_structured_docx", with_output("input", input, docx)), "4");
  const auto members = checked_package(docx);
  const auto doc = parse(members, "word/document.xml");
  std::vector<std::string> sections;
  for (const auto& size : doc.select_nodes("//w:sectPr/w:pgSz")) {
    sections.push_back(std::string(size.node().attribute("w:w").value()) + "x" + size.node().attribute("w:h").value() +
                       size.node().attribute("w:orient").value());
  }
  // The upright pages are 612 x 20 = 12240 by 792 x 20 = 15840 and share one section. Orientation
  // is appended directly to the size, and is empty when the attribute is absent, so only the page
  // on its side ends in "landscape".
  EXPECT_EQ(sections, (std::vector<std::string>{"12240x15840", "15840x12240landscape", "8400x11900"}));
  // The A5 page's text area is 420 - 2 x 54 points wide.
  EXPECT_EQ(doc.select_node("//wp:extent").node().attribute("cx").as_llong(), 312 * 12700);

  std::string pdf;
  const std::string text = libreoffice_text(docx, dir, &pdf);
  ASSERT_FALSE(pdf.empty());
  // The page range makes pdfinfo print a size line for each page. Its end, 9, is beyond the
  // expected four, so surplus pages would show up in the list too.
  const std::string info = test::run_program({"pdfinfo", "-f", "1", "-l", "9", pdf}).out;
  std::vector<std::string> shown;
  std::istringstream lines(info);
  for (std::string line; std::getline(lines, line);) {
    double width = 0, height = 0;
    int number = 0;
    // A blank in the format matches any run of blanks, so pdfinfo's column alignment doesn't
    // matter. Lines that don't yield all three numbers are passed over.
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &number, &width, &height) == 3) {
      // Sizes that went through LibreOffice may be off by a fraction of a point, so they are
      // rounded before they are compared.
      shown.push_back(std::to_string(static_cast<int>(std::lround(width))) + "x" +
                      std::to_string(static_cast<int>(std::lround(height))));
    }
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"612x792", "612x792", "792x612", "420x595"}));
  const std::vector<std::string> expected = {"First upright page", "Second upright page", "Third page lies on its side",
                                             "Fourth small page"};
  // Reading page by page ties each text to its page number. A search through the whole text would
  // miss pages that had swapped places.
  for (int number = 1; number <= 4; ++number) {
    EXPECT_NE(test::pdftotext(pdf, number).find(expected[number - 1]), std::string::npos) << "page " << number;
  }
}

// 1e39 is beyond the range of a 32-bit float, whose largest value is about 3.4e38, so it would
// turn into infinity there. The test puts it and negative numbers into page, font, spacing,
// indent, column and picture sizes.
TEST(StructuredDocxCommand, OutOfRangeNumbersGiveAWellFormedPackage) {
  TempDir dir;
  const std::string jpeg = test::data_url(solid_image(8, 8, true), "image/jpeg");
  const std::string input =
      R"({"pages":[{"widthPt":1e39,"heightPt":-3,"blocks":[)"
      R"({"kind":"heading","level":1,"text":"Huge","fontSize":1e39},)"
      R"({"kind":"paragraph","spaceAfterPt":-1e39,"indentPt":1e39,"runs":[{"text":"run","fontSize":1e39}]},)"
      R"({"kind":"table","rows":[["a","b"]],"colWidthsPct":[1e39,-4]},)"
      R"({"kind":"image","jpegDataUrl":)" +
      json_quoted(jpeg) + R"(,"widthPt":-5,"heightPt":1e39}]}]})";
  const std::string docx = dir.file("huge.docx");
  expect_command_resolved(call_command("save_structured_docx", with_output("input", input, docx)), "1");
  const auto members = checked_package(docx);
  const std::string& document = test::member_data(members, "word/document.xml");
  // The third pattern finds an attribute whose value starts with a minus sign. No number in the
  // document may be infinite, undefined or negative.
  for (const char* bad : {"inf", "nan", "=\"-"}) EXPECT_EQ(document.find(bad), std::string::npos) << bad;
  const auto doc = parse(members, "word/document.xml");
  const pugi::xml_node size = doc.select_node("//w:pgSz").node();
  // The width is held to 14400 points, 14400 x 20 = 288000, and the negative height is raised to
  // 200 points, 200 x 20 = 4000. Orientation follows the limited values: wider than high, hence
  // landscape.
  EXPECT_EQ(size.attribute("w:w").as_llong(), 288000);
  EXPECT_EQ(size.attribute("w:h").as_llong(), 4000);
  EXPECT_STREQ(size.attribute("w:orient").value(), "landscape");
  const pugi::xml_node extent = doc.select_node("//wp:extent").node();
  // The picture was sent with a width of -5 and a height of 1e39. The exact result is left open:
  // both sides only have to be positive.
  EXPECT_GT(extent.attribute("cx").as_llong(), 0);
  EXPECT_GT(extent.attribute("cy").as_llong(), 0);
}

TEST(OfficeStructuredPptx, PictureSlidesOfAnotherShapeAreFittedAndTextSlidesKeepTheirTitle) {
  TempDir dir;
  const std::string portrait = test::data_url(solid_image(61, 79, true), "image/jpeg");
  const std::string landscape = test::data_url(solid_image(79, 61, true), "image/jpeg");
  // The three slides are an upright picture, a text slide of the same size with an empty line in
  // its body, and a picture on its side that doesn't match the deck.
  const std::string slides =
      R"([{"widthPt":612,"heightPt":792,"jpegDataUrl":)" + json_quoted(portrait) +
      R"(},{"widthPt":612,"heightPt":792,"title":"Findings & <next> steps","bodyLines":["first","","third"]},)"
      R"({"widthPt":792,"heightPt":612,"jpegDataUrl":)" +
      json_quoted(landscape) + "}]";
  const std::string pptx = dir.file("deck.pptx");
  expect_command_resolved(call_command("save_structured_pptx", with_output("slides", slides, pptx)), "3");

  const auto members = checked_package(pptx);
  const auto presentation = parse(members, "ppt/presentation.xml");
  const pugi::xml_node size = presentation.select_node("//p:sldSz").node();
  // One size holds for the whole deck. Here it is that of the first two slides, in units of 12700
  // to the point: 612 gives 7772400 and 792 gives 10058400.
  EXPECT_EQ(size.attribute("cx").as_llong(), 7772400);
  EXPECT_EQ(size.attribute("cy").as_llong(), 10058400);
  // Returns left, top, width and height of the picture on a slide. A missing node reads as 0, so a
  // slide without a picture gives four zeros and fails the comparisons.
  const auto frame = [&](int slide) {
    const auto doc = parse(members, "ppt/slides/slide" + std::to_string(slide) + ".xml");
    const pugi::xml_node xfrm = doc.select_node("//p:pic/p:spPr/a:xfrm").node();
    return std::array<long long, 4>{
        xfrm.child("a:off").attribute("x").as_llong(), xfrm.child("a:off").attribute("y").as_llong(),
        xfrm.child("a:ext").attribute("cx").as_llong(), xfrm.child("a:ext").attribute("cy").as_llong()};
  };
  // The picture fills the slide exactly, though 61:79 pixels is not quite 612:792.
  EXPECT_EQ(frame(1), (std::array<long long, 4>{0, 0, 7772400, 10058400}));
  const auto third = frame(3);
  EXPECT_EQ(third[0], 0);
  EXPECT_EQ(third[2], 7772400);
  // The wide page is scaled to the full slide width, so its height becomes 7772400 x 612 / 792,
  // about 6005945. The space left over is halved above and below, about 2026227 each. The
  // tolerance of 2 units allows for rounding.
  EXPECT_NEAR(static_cast<double>(third[3]), 7772400.0 * 612 / 792, 2);
  EXPECT_NEAR(static_cast<double>(third[1]), (10058400 - 7772400.0 * 612 / 792) / 2, 2);

  std::string pdf;
  const std::string text = libreoffice_text(pptx, dir, &pdf);
  expect_contains(text, {"Findings & <next> steps", "first", "third"});
  EXPECT_NE(test::pdfinfo(pdf).find("Pages:           3"), std::string::npos);

  const std::string none = dir.file("none.pptx");
  expect_command_rejected(call_command("save_structured_pptx", with_output("slides", "[]", none)),
                          "Invalid operation: No slides provided for PowerPoint export");
  EXPECT_FALSE(std::filesystem::exists(none));
  // Leaving bodyLines out is allowed, as the picture slides above show, but an explicit null is
  // refused while the arguments are read, before any file is made.
  expect_command_rejected(
      call_command("save_structured_pptx",
                   with_output("slides", R"([{"widthPt":720,"heightPt":540,"title":"T","bodyLines":null}])", none)),
      "Invalid argument `slides` for command `save_structured_pptx`: invalid type: null, expected a sequence");
  EXPECT_FALSE(std::filesystem::exists(none));
}

TEST(OfficeStructuredXlsx, SheetNamesAreUniqueAndNumbersAreNumbers) {
  TempDir dir;
  // "Data" and "data" differ only in case, which spreadsheet programs treat as the same sheet
  // name. The third name contains characters that a sheet name may not have.
  const std::string sheets =
      R"([{"name":"Data","rows":[["Pi","Code","Big","Word","Plus"],["3.14"," 007","1e21","NaN","+5"]]},)"
      R"({"name":"data","rows":[]},{"name":"Q1/Q2: Sales?","rows":[["<a & b>"],["x\u0001y"]]}])";
  const std::string xlsx = dir.file("tables.xlsx");
  expect_command_resolved(call_command("save_structured_xlsx", with_output("sheets", sheets, xlsx)), "3");

  const auto members = checked_package(xlsx);
  const auto workbook = parse(members, "xl/workbook.xml");
  std::vector<std::string> names;
  for (const auto& x : workbook.select_nodes("//sheet")) names.push_back(x.node().attribute("name").value());
  // The second sheet gets a number to set it apart. From "Q1/Q2: Sales?" the slash, colon and
  // question mark are removed without a substitute, while the blank stays.
  EXPECT_EQ(names, (std::vector<std::string>{"Data", "data (2)", "Q1Q2 Sales"}));

  const auto sheet = parse(members, "xl/worksheets/sheet1.xml");
  // Finds a cell by its reference. If there is none, the empty node yields empty text, so a
  // missing cell fails the comparison and doesn't crash the test.
  const auto cell = [&](const char* ref) {
    return sheet.select_node(("//c[@r='" + std::string(ref) + "']").c_str()).node();
  };
  // A numeric cell has its value in `v` and no type attribute. Cells kept as text carry their
  // string inline under `is`.
  EXPECT_STREQ(cell("A2").child("v").text().get(), "3.14");
  EXPECT_FALSE(cell("A2").attribute("t"));
  // The leading blank and the zeros would be lost in a number, so " 007" stays text. NaN below
  // stays text as well, because a cell can't hold it as a number.
  EXPECT_STREQ(cell("B2").child("is").child("t").text().get(), " 007");
  // Numbers are written out anew rather than copied: 1e21 becomes all its digits and +5 loses its
  // sign.
  EXPECT_STREQ(cell("C2").child("v").text().get(), "1000000000000000000000");
  EXPECT_STREQ(cell("D2").child("is").child("t").text().get(), "NaN");
  EXPECT_STREQ(cell("E2").child("v").text().get(), "5");
  EXPECT_STREQ(cell("A1").attribute("t").value(), "inlineStr");
  // The first row and the rows below it use different styles, 1 and 2. The index refers to the
  // style table, so reordering that table changes these values.
  EXPECT_STREQ(cell("A1").attribute("s").value(), "1");
  EXPECT_STREQ(cell("A2").attribute("s").value(), "2");
  const auto third = parse(members, "xl/worksheets/sheet3.xml");
  EXPECT_STREQ(third.select_node("//c[@r='A2']/is/t").node().text().get(), "xy");

  const std::string text = libreoffice_text(xlsx, dir);
  expect_contains(text, {"Pi", "3.14", "007", "<a & b>"});

  const std::string empty = dir.file("empty.xlsx");
  // An empty list is no error here, unlike with the Word and PowerPoint exports. One sheet with a
  // notice is written, and the answer counts it.
  expect_command_resolved(call_command("save_structured_xlsx", with_output("sheets", "[]", empty)), "1");
  const auto placeholder = checked_package(empty);
  // The parsed document is a temporary that lives until the end of this statement. The attribute's
  // text belongs to it, so that pointer must not be kept for later.
  EXPECT_STREQ(parse(placeholder, "xl/workbook.xml").select_node("//sheet").node().attribute("name").value(),
               "Page 1");
  const auto only = parse(placeholder, "xl/worksheets/sheet1.xml");
  EXPECT_STREQ(only.select_node("//col").node().attribute("width").value(), "27");
  EXPECT_STREQ(only.select_node("//c[@r='A1']/is/t").node().text().get(), "(No tabular text found)");
}

// googletest builds a new fixture for each test, so the Word and the PowerPoint test get the same
// pages but separate folders.
class OfficeRichPages : public ::testing::Test {
 protected:
  // A PNG page without sizes, a JPEG page whose size is sent as 1000 x 2000,
  // and a 30-line text page.
  std::string pages() const {
    std::string text = "Line 1 title\\r\\n";
    for (int i = 2; i <= 30; ++i) text += "  Line " + std::to_string(i) + (i == 5 ? "\\u0001" : "") + " \\n";
    // The first page has both text and a picture. The word "ignored" must not turn up in the Word
    // text, because the picture takes the place of the page's text.
    return "[{\"text\":\"ignored\",\"imageDataUrl\":" +
           json_quoted(test::data_url(solid_image(60, 80, false))) + "},{\"text\":\"\",\"imageDataUrl\":" +
           json_quoted(test::data_url(solid_image(50, 100, true), "image/jpeg")) +
           ",\"widthPx\":1000,\"heightPx\":2000},{\"text\":\"" + text + "\"}]";
  }
  TempDir dir;
};

TEST_F(OfficeRichPages, WordDocumentHoldsEachPageAsItsPictureOrItsText) {
  const std::string docx = dir.file("rich.docx");
  expect_command_resolved(call_command("save_rich_pages_as_docx", with_output("pages", pages(), docx)), "3");
  const auto members = checked_package(docx);
  // Both pictures are stored as .jpg, the first one included, though it was sent as a PNG.
  EXPECT_EQ(test::member_names(members),
            (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                                      "word/document.xml", "word/media/page1.jpg", "word/media/page2.jpg"}));
  const auto doc = parse(members, "word/document.xml");
  const auto extents = doc.select_nodes("//wp:extent");
  ASSERT_EQ(extents.size(), 2u);
  // The first picture has no size in the input, so its 60 x 80 pixels set the proportions: 5669280
  // x 80 / 60 = 7559040.
  EXPECT_EQ(extents[0].node().attribute("cx").as_llong(), 5669280);
  EXPECT_EQ(extents[0].node().attribute("cy").as_llong(), 7559040);  // 80 / 60 of the width
  // At full width this picture would be 5669280 x 2 = 11338560 high, more than the 8229600
  // available. The height is therefore the limit, and the width is half of it, 4114800.
  EXPECT_EQ(extents[1].node().attribute("cx").as_llong(), 4114800);
  EXPECT_EQ(extents[1].node().attribute("cy").as_llong(), 8229600);
  std::string pdf;
  const std::string text = libreoffice_text(docx, dir, &pdf);
  expect_contains(text, {"Line 1 title", "Line 5", "Line 30"});
  EXPECT_EQ(text.find("ignored"), std::string::npos);
  // The second picture is as tall as the page: the text page follows it at
  // once, with no blank page between.
  EXPECT_NE(test::pdfinfo(pdf).find("Pages:           3"), std::string::npos) << test::pdfinfo(pdf);
  // Three pages need two breaks. They are properties of the paragraph that starts a page, so no
  // extra paragraph is needed that could spill over after a full-height picture.
  EXPECT_EQ(doc.select_nodes("//w:br").size(), 0u);
  EXPECT_EQ(doc.select_nodes("//w:pageBreakBefore").size(), 2u);
}

TEST_F(OfficeRichPages, PresentationKeepsEveryLineOfALongTextPage) {
  const std::string pptx = dir.file("rich.pptx");
  expect_command_resolved(call_command("save_rich_pages_as_pptx", with_output("pages", pages(), pptx)), "3");
  const auto members = checked_package(pptx);
  const auto slide = parse(members, "ppt/slides/slide3.xml");
  // The path takes the second shape of the slide, which holds the body. The first line of the page
  // went into the title, so 29 of the 30 lines remain.
  const auto paragraphs = slide.select_nodes("//p:sp[2]//a:p");
  // This must stop the test on failure, because the lines below index up to 28.
  ASSERT_EQ(paragraphs.size(), 29u);
  EXPECT_STREQ(paragraphs[0].node().child("a:r").child("a:t").text().get(), "Line 2");
  EXPECT_STREQ(paragraphs[28].node().child("a:r").child("a:t").text().get(), "Line 30");
  // Twenty-nine lines are a lot for one slide. This setting asks the program to shrink the text to
  // fit its box.
  EXPECT_TRUE(slide.select_node("//p:sp[2]//a:bodyPr/a:normAutofit"));
  const auto picture_slide = parse(members, "ppt/slides/slide2.xml");
  const auto picture = picture_slide.select_node("//p:pic/p:spPr/a:xfrm").node();
  // The picture takes the full slide height of 6858000, and at 1000 x 2000 its width is half that,
  // 3429000. With 2857500 free on either side it is centred on a slide 9144000 wide.
  EXPECT_EQ(picture.child("a:ext").attribute("cy").as_llong(), 6858000);
  EXPECT_EQ(picture.child("a:ext").attribute("cx").as_llong(), 3429000);
  EXPECT_EQ(picture.child("a:off").attribute("x").as_llong(), 2857500);

  std::string pdf;
  const std::string text = libreoffice_text(pptx, dir, &pdf);
  expect_contains(text, {"Line 1 title", "Line 2", "Line 5", "Line 30"});
  EXPECT_NE(test::pdfinfo(pdf).find("Pages:           3"), std::string::npos);
}

TEST(LayoutExportFailures, BadBase64OrPicturesLeaveTheOutputAsItWas) {
  TempDir dir;
  const std::string out = dir.file("existing");
  // The file exists before the first case, so a command that opened its output too early would
  // empty it, and the comparison in the loop would notice.
  test::write_file(out, std::string("before"));
  const std::string good = json_quoted(test::data_url(solid_image(4, 4, true), "image/jpeg"));
  // Three base64 characters without padding don't make a group of four, so decoding fails.
  const std::string bad = "\"data:image/jpeg;base64,AAA\"";
  // In the two structured cases a good picture comes before the bad one, and in the rich ones a
  // text page does. The failure thus comes after some content was accepted. "AQID" has four
  // characters and passes the base64 step, so it fails only as a picture.
  const struct {
    std::string command, key, value, error;
  } cases[] = {
      {"save_structured_docx", "input",
       R"({"pages":[{"widthPt":595,"heightPt":842,"blocks":[{"kind":"image","jpegDataUrl":)" + good +
           R"(,"widthPt":10,"heightPt":10},{"kind":"image","jpegDataUrl":)" + bad +
           R"(,"widthPt":10,"heightPt":10}]}]})",
       "Base64 decode error: Invalid padding"},
      {"save_structured_pptx", "slides",
       "[{\"widthPt\":720,\"heightPt\":540,\"jpegDataUrl\":" + good +
           "},{\"widthPt\":720,\"heightPt\":540,"
           "\"jpegDataUrl\":" +
           bad + "}]",
       "Base64 decode error: Invalid padding"},
      {"save_rich_pages_as_docx", "pages", "[{\"text\":\"a\"},{\"text\":\"\",\"imageDataUrl\":" + bad + "}]",
       "Base64 decode error: Invalid padding"},
      {"save_rich_pages_as_pptx", "pages", "[{\"text\":\"a\"},{\"text\":\"\",\"imageDataUrl\":" + bad + "}]",
       "Base64 decode error: Invalid padding"},
      {"save_rich_pages_as_pptx", "pages", "[{\"text\":\"\",\"imageDataUrl\":\"AQID\"}]",
       "Image processing error: "},
      {"save_structured_docx", "input", "{\"pages\":[]}",
       "Invalid operation: No pages provided for Word export"},
  };
  // All cases share one output path, so the old content has to survive every failure in turn.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const CommandResult r = call_command(c.command, with_output(c.key, c.value, out));
    EXPECT_FALSE(r.ok);
    // Only the beginning is compared, because the picture error goes on with a detail from the
    // decoder.
    EXPECT_EQ(r.text.substr(0, c.error.size()), c.error) << r.text;
    EXPECT_EQ(test::as_string(test::read_file(out)), "before");
  }
  // A partly written file under another name would show up here: after all the failures the folder
  // may hold only the original file.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename(), "existing");
  }
}

}  // namespace
}  // namespace rz::commands
