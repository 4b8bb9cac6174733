/*
 * Builds small PDFs object by object, joins them with merge_documents and checks the written file.
 * The checks go two ways: qpdf, pdfinfo and pdftotext report what other programs see, while
 * load_document_file allows tests of object identity, which a printed report does not show. The
 * builders supply inputs with certain groups of features, and the outline readers turn qpdf's JSON
 * into plain values that compare with ==. The tools count pages from 1, whereas merged.pages() is
 * indexed from 0, so page 3 of a report is pages[2].
 */
#include "pdf_engine/organize/merge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "support/engine_errors.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using rz::test::info_value;
using rz::test::RawPdf;
using rz::test::run_program;
using rz::test::TempDir;

// Two pages that inherit rotation, boxes and resources from their parent, in a
// catalog with page labels and an open action.
RawPdf inherited_pdf(const std::string& word) {
  RawPdf pdf("1.4");
  pdf.object(1,
             "<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /r >>] >> "
             "/OpenAction [3 0 R /Fit] >>");
  // These four attributes stand on the Pages node alone. A merge that hangs the pages under
  // another root has to write them onto the pages, or the rotation, the crop box and the font F1
  // would be lost.
  pdf.object(2,
             "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Rotate 90 /MediaBox [0 0 500 700] "
             "/CropBox [50 50 450 650] /Resources << /Font << /F1 7 0 R >> >> >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
  pdf.stream(5, "", "BT /F1 20 Tf 100 300 Td (" + word + " one) Tj ET");
  pdf.stream(6, "", "BT /F1 20 Tf 100 300 Td (" + word + " two) Tj ET");
  pdf.object(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf;
}

// Writes the plain bytes next to the target and lets qpdf pack the objects into object streams.
// ASSERT_EQ needs a void function and leaves just this helper when it fails; the calling test
// carries on.
void write_with_object_streams(const std::string& path, const RawPdf& pdf) {
  const auto plain = path + ".plain.pdf";
  rz::test::write_file(plain, pdf.bytes());
  ASSERT_EQ(run_program({"qpdf", "--object-streams=generate", plain, path}).status, 0);
}

// A top-level bookmark with its 1-based page. The defaulted comparison lets EXPECT_EQ compare
// whole vectors, order included.
struct OutlineItem {
  std::string title;
  int page;
  bool operator==(const OutlineItem&) const = default;
};

// Reads the top level and ignores children. An item without a target page has null here, on which
// get<int>() throws, so this suits outlines whose top items lead to a page; nested_outline_of
// copes with null.
std::vector<OutlineItem> outline_of_top(const std::string& path) {
  const auto r = run_program({"qpdf", "--json=2", "--json-key=outlines", path});
  std::vector<OutlineItem> items;
  const auto json = nlohmann::json::parse(r.out);
  for (const auto& item : json.at("outlines")) {
    items.push_back({item.at("title").get<std::string>(), item.at("destpageposfrom1").get<int>()});
  }
  return items;
}

// The outline of inputs without bookmarks of their own: one level.
std::vector<OutlineItem> outline_of(const std::string& path) {
  // The check for children is not fatal: a nested outline marks the test as failed, yet the top
  // level is still returned for comparison.
  const auto json = nlohmann::json::parse(run_program({"qpdf", "--json=2", "--json-key=outlines", path}).out);
  for (const auto& item : json.at("outlines")) EXPECT_TRUE(item.at("kids").empty());
  return outline_of_top(path);
}

// Gives the text of the engine error the merge raises, so that tests can compare the whole message
// or its prefix.
std::string merge_error(const std::vector<std::string>& inputs, const std::string& output) {
  return rz::test::engine_error_of([&] { merge_documents(inputs, output); });
}

// The inputs have 2, 3 and 1 pages, so they start at pages 1, 3 and 6 of the result, which are the
// pages the outline items must show.
TEST(Merge, JoinsThePagesInOrderWithOneOutlineItemPerInput) {
  TempDir dir;
  // The names are test data too: beta.final.pdf must lose just its last extension, and the third
  // one has to survive as a title with characters outside ASCII.
  const auto a = dir.file("alpha.pdf"), b = dir.file("beta.final.pdf"), c = dir.file("Überblick ✓.pdf");
  const auto out = dir.file("merged.pdf");
  rz::test::write_file(a, inherited_pdf("Alpha").bytes());
  // This input keeps its objects in compressed object streams, so the merge must also read objects
  // that have no byte offset of their own.
  write_with_object_streams(b, rz::test::simple_pdf(3, 300, 400));
  rz::test::write_file(c, rz::test::simple_pdf(1, 200, 200).bytes());

  EXPECT_EQ(merge_documents({a, b, c}, out), 6u);
  std::string report;
  EXPECT_TRUE(rz::test::qpdf_check(out, &report)) << report;

  const std::vector<std::string> expected_text = {"Alpha one", "Alpha two", "Page 1",
                                                  "Page 2",    "Page 3",    "Page 1"};
  for (int page = 1; page <= 6; ++page) {
    // Searches instead of comparing, since pdftotext adds line and page breaks around the words.
    // The page number starts at 1 and the vector at 0.
    EXPECT_NE(rz::test::pdftotext(out, page).find(expected_text[page - 1]), std::string::npos) << page;
  }
  EXPECT_EQ(outline_of(out), (std::vector<OutlineItem>{{"alpha", 1}, {"beta.final", 3}, {"Überblick ✓", 6}}));

  // The first input's inherited attributes stay on its pages and reach no other.
  const auto boxes = run_program({"pdfinfo", "-box", "-f", "1", "-l", "6", out}).out;
  EXPECT_EQ(info_value(boxes, "Page    1 rot"), "90");
  EXPECT_EQ(info_value(boxes, "Page    2 rot"), "90");
  EXPECT_NE(boxes.find("Page    2 CropBox:      50.00    50.00   450.00   650.00"), std::string::npos)
      << boxes;
  // Page 3 is the first page of the second input. A rotation of 90 or the crop box 50 50 450 650
  // here would mean that the first input's attributes had leaked through the shared root.
  EXPECT_EQ(info_value(boxes, "Page    3 rot"), "0");
  EXPECT_NE(boxes.find("Page    3 CropBox:       0.00     0.00   300.00   400.00"), std::string::npos)
      << boxes;
  EXPECT_EQ(info_value(boxes, "Page    6 rot"), "0");

  // Document-level entries are the last input's: the first one's open action is gone.
  auto merged = load_document_file(out);
  EXPECT_FALSE(merged.catalog().has("OpenAction"));
  // A Rotate on the merged root would be inherited by each page that has none of its own, so it
  // must not be carried over.
  EXPECT_FALSE(merged.pages_root().has("Rotate"));
}

// Two pages: a hidden layer and a visible line on the first, with a filled
// text field and a link to the name "chapter", which stands for the second
// page; labels i and 5.
RawPdf carrying_pdf(const std::string& layer_config = "/OFF [10 0 R]") {
  RawPdf pdf;
  // layer_config is spliced into /D, the default configuration that decides which layers start
  // visible. The default value turns off object 10. The page labels start a roman range at page
  // index 0 and a decimal range from 5 at index 1.
  pdf.object(1,
             "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [10 0 R 11 0 R] /D << " + layer_config +
                 " /Order [10 0 R 11 0 R] >> >> /AcroForm << /Fields [20 0 R] /DA (/Helv 0 Tf 0 g) >> "
             "/Names << /Dests 30 0 R >> /PageLabels << /Nums [0 << /S /r >> 1 << /S /D /St 5 >>] >> >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 300] >>");
  // Properties maps the names used in the content stream to the layer objects. These references
  // and those in OCProperties must still meet in the same objects after the merge, or the off
  // state would no longer apply to the text.
  pdf.object(3,
             "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Annots [20 0 R 21 0 R] /Resources << /Font << /F1 7 0 R "
             ">> /Properties << /Secret 10 0 R /Shown 11 0 R >> >> >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Resources << /Font << /F1 7 0 R >> >> >>");
  // Each text run sits between BDC and EMC with its layer's property name, so its visibility
  // follows objects 10 and 11.
  pdf.stream(5, "",
             "/OC /Secret BDC BT /F1 12 Tf 20 250 Td (Hidden words) Tj ET EMC "
             "/OC /Shown BDC BT /F1 12 Tf 20 200 Td (Shown words) Tj ET EMC");
  pdf.stream(6, "", "BT /F1 12 Tf 20 250 Td (Chapter page) Tj ET");
  pdf.object(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.object(10, "<< /Type /OCG /Name (Secret) >>");
  pdf.object(11, "<< /Type /OCG /Name (Shown) >>");
  // Field and widget are one dictionary, listed both in the form's Fields and in the page's
  // Annots. The copy must stay one object reached from both places.
  pdf.object(20,
             "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Filled value) /Rect [20 100 200 120] /P 3 0 R "
             "/DA (/Helv 10 Tf 0 g) >>");
  pdf.object(21, "<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /P 3 0 R /Dest (chapter) >>");
  // A leaf of the name tree is a flat list of pairs: a name, then its destination.
  pdf.object(30, "<< /Names [(chapter) [4 0 R /Fit]] >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf;
}

TEST(Merge, CarriesLayersFormsNamedDestinationsAndPageLabels) {
  TempDir dir;
  const auto plain = dir.file("plain.pdf"), carrying = dir.file("carrying.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(plain, rz::test::simple_pdf(1).bytes());
  rz::test::write_file(carrying, carrying_pdf().bytes());
  // 1 + 2 + 2 pages. In the result pages[0] is the plain page, pages[1] and pages[2] come from the
  // first copy of the carrying input, pages[3] and pages[4] from the second. Fatal, because the
  // indexes below rely on it.
  ASSERT_EQ(merge_documents({plain, carrying, carrying}, out), 5u);
  std::string report;
  ASSERT_TRUE(rz::test::qpdf_check(out, &report)) << report;

  // The hidden layer stays hidden, for the eye and for text extraction.
  const std::string text = rz::test::pdftotext(out);
  EXPECT_EQ(text.find("Hidden words"), std::string::npos) << text;
  EXPECT_NE(text.find("Shown words"), std::string::npos);
  // Also where the input says "everything off but what is listed on".
  rz::test::write_file(carrying, carrying_pdf("/BaseState /OFF /ON [11 0 R]").bytes());
  // The input has been overwritten in place, which does not disturb the checks further down: out
  // was already written from the former content.
  ASSERT_EQ(merge_documents({plain, carrying}, dir.file("base_off.pdf")), 3u);
  const std::string base_off = rz::test::pdftotext(dir.file("base_off.pdf"));
  EXPECT_EQ(base_off.find("Hidden words"), std::string::npos) << base_off;
  EXPECT_NE(base_off.find("Shown words"), std::string::npos);

  // Both inputs' fields, with their values; the second one renamed.
  const auto form = nlohmann::json::parse(run_program({"qpdf", "--json=2", "--json-key=acroform", out}).out);
  std::vector<std::string> names;
  for (const auto& field : form.at("acroform").at("fields")) {
    names.push_back(field.at("fullname").get<std::string>());
    // qpdf's JSON version 2 puts "u:" before strings it shows as Unicode text; the prefix is not
    // part of the field's value.
    EXPECT_EQ(field.at("value"), "u:Filled value");
  }
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "name");
  // In a PDF form, fields with the same full name count as one field with one value, so the second
  // must get another name. The exact new name is left open here.
  EXPECT_NE(names[1], "name");

  // The named destinations, each leading to its own input's second page.
  const std::string dests = run_program({"pdfinfo", "-dests", out}).out;
  EXPECT_NE(dests.find("\"chapter\""), std::string::npos) << dests;
  // The clash arises with the third input of the list, and its destination comes out as
  // "chapter-3" while the first keeps the plain name.
  EXPECT_NE(dests.find("\"chapter-3\""), std::string::npos) << dests;
  auto merged = load_document_file(out);
  const auto pages = merged.pages();
  const auto tree = merged.catalog().get("Names").get("Dests").get("Names");
  // Two pairs in one flat array, so the destinations are at the odd indexes 1 and 3. A name tree
  // is sorted by key, which puts "chapter" before "chapter-3".
  ASSERT_EQ(tree.size(), 4u);
  // Compares identity, not content: the destination must hold the very page object that is in the
  // page tree, not a second copy of it.
  EXPECT_TRUE(tree.at(1).at(0).same_object(pages[2]));
  EXPECT_TRUE(tree.at(3).at(0).same_object(pages[4]));
  // The link by name now leads to its own input's page.
  EXPECT_TRUE(pages[3].get("Annots").at(1).get("Dest").at(0).same_object(pages[4]));

  // Labels as in the inputs: 1 for the plain page, then i 5, i 5 (qpdf shows
  // the start of 1 a label has by default).
  const auto labels = nlohmann::json::parse(run_program({"qpdf", "--json=2", "--json-key=pagelabels", out}).out);
  std::vector<std::string> seen;
  for (const auto& label : labels.at("pagelabels")) {
    const auto& dict = label.at("label");
    // Packs a label range into one string of page index, style and start: index 1 with style /r
    // and start 1 becomes "1/r1".
    seen.push_back(std::to_string(label.at("index").get<int>()) + dict.at("/S").get<std::string>() +
                   (dict.contains("/St") ? std::to_string(dict.at("/St").get<int>()) : ""));
  }
  // A range runs until the next one begins. Without the entry at index 3 the second copy's first
  // page would go on from the decimal range and read 6 instead of i.
  EXPECT_EQ(seen, (std::vector<std::string>{"0/D1", "1/r1", "2/D5", "3/r1", "4/D5"}));
}

// A tagged two-page document with everything a catalog says of the whole
// document: language, open action (its second page), metadata, an attachment,
// a document script, a form with its settings, structure, viewer settings.
RawPdf document_level_pdf(const std::string& language, const std::string& word) {
  RawPdf pdf;
  // The word goes into attachment, destination and, further down, field name, page text and
  // metadata, so a test can tell which input a value came from. The doubled backslashes leave \(
  // and \) in the PDF string, which reads back as plain parentheses. The outline is present but
  // empty.
  pdf.object(1,
             "<< /Type /Catalog /Pages 2 0 R /Lang (" + language +
                 ") /OpenAction [4 0 R /Fit] /Metadata 8 0 R "
                 "/Names << /EmbeddedFiles << /Names [(" +
                 word + ".txt) 9 0 R] >> /JavaScript << /Names [(init) << /S /JavaScript /JS (app.alert\\(1\\)) >>] >> "
                 "/Dests << /Names [(" + word + ") [3 0 R /Fit]] >> >> "
                 "/AcroForm << /Fields [20 0 R] /DA (/Helv 9 Tf 0 g) /SigFlags 1 /Q 1 >> "
                 "/StructTreeRoot 12 0 R /MarkInfo << /Marked true >> /PageMode /UseAttachments "
                 "/PageLayout /TwoColumnLeft /ViewerPreferences << /DisplayDocTitle true >> "
                 "/Outlines << /Type /Outlines /Count 0 >> >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 300] >>");
  // StructParents 0 is the page's key into the ParentTree of object 12; the widget, object 20,
  // uses key 1.
  pdf.object(3,
             "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /StructParents 0 /Annots [20 0 R] "
             "/Resources << /Font << /F1 7 0 R >> >> >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Resources << /Font << /F1 7 0 R >> >> >>");
  // MCID 0 is the number by which the structure element claims this piece of text.
  pdf.stream(5, "", "/P << /MCID 0 >> BDC BT /F1 12 Tf 20 250 Td (" + word + " tagged) Tj ET EMC");
  pdf.stream(6, "", "BT /F1 12 Tf 20 250 Td (" + word + " second) Tj ET");
  pdf.object(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.stream(8, "/Type /Metadata /Subtype /XML", "<x:xmpmeta>" + word + " metadata</x:xmpmeta>");
  pdf.object(9, "<< /Type /Filespec /F (" + word + ".txt) /EF << /F 10 0 R >> >>");
  pdf.stream(10, "/Type /EmbeddedFile", word + " attached");
  // Key 0 leads to an array indexed by MCID, as it stands for a page's content; key 1 leads
  // straight to the element, as it stands for a single object. The next free key is therefore 2.
  pdf.object(12, "<< /Type /StructTreeRoot /K [13 0 R] /ParentTree << /Nums [0 [13 0 R] 1 13 0 R] >> /ParentTreeNextKey 2 >>");
  // The paragraph has two children: marked content 0 on the page named by Pg, and a reference to
  // the widget. Both pointers have to follow the merge.
  pdf.object(13, "<< /Type /StructElem /S /P /P 12 0 R /Pg 3 0 R /K [0 << /Type /OBJR /Obj 20 0 R >>] >>");
  pdf.object(20,
             "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + word + ") /V (v) /Rect [20 100 200 120] /P 3 0 R "
             "/StructParent 1 >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf;
}

// Both inputs have the same object numbers and the same structure keys and differ in language and
// word, so an entry taken from the wrong one, or a reference left with its old number, shows up.
TEST(Merge, KeepsTheLastInputsDocumentLevelEntriesPointingAtTheMergedObjects) {
  TempDir dir;
  const auto first = dir.file("first.pdf"), last = dir.file("last.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(first, document_level_pdf("fr-FR", "premier").bytes());
  rz::test::write_file(last, document_level_pdf("en-GB", "last").bytes());
  ASSERT_EQ(merge_documents({first, last}, out), 4u);
  std::string report;
  ASSERT_TRUE(rz::test::qpdf_check(out, &report)) << report;

  auto merged = load_document_file(out);
  const auto pages = merged.pages();
  const auto catalog = merged.catalog();
  EXPECT_EQ(catalog.get("Lang").string_bytes(), "en-GB");
  // The input opens at object 4, its second page. After the two pages of the first input that is
  // pages[3].
  EXPECT_TRUE(catalog.get("OpenAction").at(0).same_object(pages[3]));
  EXPECT_EQ(catalog.get("Metadata").stream_data(), "<x:xmpmeta>last metadata</x:xmpmeta>");
  EXPECT_TRUE(catalog.get("MarkInfo").get("Marked").boolean_value());
  EXPECT_TRUE(catalog.get("PageMode").is_name("UseAttachments"));
  EXPECT_TRUE(catalog.get("PageLayout").is_name("TwoColumnLeft"));
  EXPECT_TRUE(catalog.get("ViewerPreferences").get("DisplayDocTitle").boolean_value());
  // The outline stays the merge's own.
  EXPECT_EQ(outline_of(out), (std::vector<OutlineItem>{{"first", 1}, {"last", 3}}));

  // Attachments and document scripts of the last input; the destinations of both.
  const auto attachments = run_program({"qpdf", "--list-attachments", out}).out;
  EXPECT_NE(attachments.find("last.txt"), std::string::npos) << attachments;
  EXPECT_EQ(attachments.find("premier.txt"), std::string::npos) << attachments;
  const auto names = catalog.get("Names");
  // Index 1 is the script action; index 0 holds its name, "init".
  EXPECT_EQ(names.get("JavaScript").get("Names").at(1).get("JS").string_bytes(), "app.alert(1)");
  const auto dests = names.get("Dests").get("Names");
  ASSERT_EQ(dests.size(), 4u);
  // The keys are sorted, so "last" comes before "premier" and index 1 belongs to the second input,
  // whose first page is pages[2].
  EXPECT_TRUE(dests.at(1).at(0).same_object(pages[2]));

  // The last input's form settings over the fields of both inputs.
  const auto form = catalog.get("AcroForm");
  EXPECT_EQ(form.get("DA").string_bytes(), "/Helv 9 Tf 0 g");
  EXPECT_EQ(form.get("SigFlags").integer_value(), 1);
  // The two fields are called "premier" and "last", so nothing clashes and both remain.
  EXPECT_EQ(form.get("Fields").size(), 2u);

  // The structure tree is the last input's, on its merged page and widget;
  // the first input's page and widget no longer claim places in it.
  const auto element = catalog.get("StructTreeRoot").get("K").at(0);
  // A structure tree copied apart from the pages could point at a duplicate page that is not in
  // the page tree; identity with pages[2] rules that out.
  EXPECT_TRUE(element.get("Pg").same_object(pages[2]));
  EXPECT_TRUE(element.get("K").at(1).get("Obj").same_object(pages[2].get("Annots").at(0)));
  // The keys stay 0 and 1, which is what the last input's ParentTree expects.
  EXPECT_EQ(pages[2].get("StructParents").integer_value(), 0);
  EXPECT_EQ(pages[2].get("Annots").at(0).get("StructParent").integer_value(), 1);
  // The first input used keys 0 and 1 as well. A leftover StructParents 0 on this page would look
  // up the other document's paragraph for its text.
  EXPECT_FALSE(pages[0].has("StructParents"));
  EXPECT_FALSE(pages[0].get("Annots").at(0).has("StructParent"));
}

// Naming a path twice is no duplicate to be dropped: it counts as two inputs with their own pages
// and an outline item each, even under equal titles. Page 4 is the second page of the second copy.
TEST(Merge, SamePathTwiceGivesItsPagesTwice) {
  TempDir dir;
  const auto a = dir.file("report.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(a, rz::test::simple_pdf(2).bytes());
  EXPECT_EQ(merge_documents({a, a}, out), 4u);
  EXPECT_TRUE(rz::test::qpdf_check(out));
  EXPECT_EQ(outline_of(out), (std::vector<OutlineItem>{{"report", 1}, {"report", 3}}));
  EXPECT_NE(rz::test::pdftotext(out, 4).find("Page 2"), std::string::npos);
}

// Here the link holds a direct reference to its target page instead of a name. Object 4 of the
// input may have another number in the result, so the reference must be rewritten along with the
// page.
TEST(Merge, LinksBetweenPagesOfOneInputLeadToTheCopies) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 200] >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /Annots [5 0 R] >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R >>");
  pdf.object(5, "<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /P 3 0 R /Dest [4 0 R /Fit] >>");
  pdf.end_revision("/Root 1 0 R");
  TempDir dir;
  const auto a = dir.file("a.pdf"), b = dir.file("b.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(a, rz::test::simple_pdf(1).bytes());
  rz::test::write_file(b, pdf.bytes());
  EXPECT_EQ(merge_documents({a, b}, out), 3u);
  auto merged = load_document_file(out);
  const auto pages = merged.pages();
  // a.pdf supplies pages[0], so the page with the link is pages[1] and its target pages[2].
  const auto dest = pages[1].get("Annots").at(0).get("Dest").at(0);
  EXPECT_TRUE(dest.same_object(pages[2])) << dest.unparse();
  // And the annotation still knows its page.
  EXPECT_TRUE(pages[1].get("Annots").at(0).get("P").same_object(pages[1]));
}

// A three-page document with bookmarks of its own: a chapter holding a section
// reached by name and a GoTo action, and a last bookmark by a name that leads
// nowhere. Its named destinations use a name the other inputs use too.
RawPdf bookmarked_pdf(const std::string& word) {
  RawPdf pdf;
  pdf.object(1,
             "<< /Type /Catalog /Pages 2 0 R /Outlines 10 0 R "
             "/Names << /Dests << /Names [(place) [5 0 R /Fit]] >> >> >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 300 300] >>");
  for (int page = 3; page <= 5; ++page) pdf.object(page, "<< /Type /Page /Parent 2 0 R >>");
  // Count 4 takes in the chapter, its two children and the last bookmark. A positive count means
  // the items are shown open.
  pdf.object(10, "<< /Type /Outlines /First 11 0 R /Last 14 0 R /Count 4 >>");
  pdf.object(11, "<< /Title (" + word + " chapter) /Parent 10 0 R /Next 14 0 R /First 12 0 R /Last 13 0 R /Count 2 "
                 "/Dest [4 0 R /Fit] >>");
  // A string destination is looked up in the name tree, where "place" leads to object 5, the third
  // page.
  pdf.object(12, "<< /Title (" + word + " by name) /Parent 11 0 R /Next 13 0 R /Dest (place) >>");
  // The target is in a GoTo action instead of a Dest entry: object 3, the first page.
  pdf.object(13, "<< /Title (" + word + " by action) /Parent 11 0 R /Prev 12 0 R "
                 "/A << /S /GoTo /D [3 0 R /XYZ 0 300 null] >> >>");
  // A destination written as a name object is looked up in the catalog's own Dests dictionary.
  // This catalog has none, so the bookmark has no page.
  pdf.object(14, "<< /Title (" + word + " lost) /Parent 10 0 R /Prev 11 0 R /Dest /nowhere >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf;
}

// Every item of the outline, depth first, as "  " per level, title, page (0
// for none) and, for items with children, whether they show open.
std::vector<std::string> nested_outline_of(const std::string& path) {
  const auto json = nlohmann::json::parse(run_program({"qpdf", "--json=2", "--json-key=outlines", path}).out);
  std::vector<std::string> lines;
  // Held in a std::function because the lambda calls itself through the captured variable. Writing
  // the parent's line before walking its children gives the depth-first order.
  std::function<void(const nlohmann::json&, std::string)> walk = [&](const nlohmann::json& items, std::string indent) {
    for (const auto& item : items) {
      // qpdf gives null for a bookmark without a target page, which becomes 0; real pages start at
      // 1.
      const auto& page = item.at("destpageposfrom1");
      std::string line = indent + item.at("title").get<std::string>() + " " +
                         std::to_string(page.is_number() ? page.get<int>() : 0);
      if (!item.at("kids").empty()) line += item.at("open").get<bool>() ? " open" : " closed";
      lines.push_back(line);
      walk(item.at("kids"), indent + "  ");
    }
  };
  walk(json.at("outlines"), "");
  return lines;
}

TEST(Merge, EachInputsBookmarksStayClosedUnderItsItemLeadingToItsPages) {
  TempDir dir;
  const auto a = dir.file("alpha.pdf"), b = dir.file("beta.pdf"), plain = dir.file("plain.pdf"),
             out = dir.file("out.pdf");
  rz::test::write_file(a, bookmarked_pdf("A").bytes());
  rz::test::write_file(b, bookmarked_pdf("B").bytes());
  rz::test::write_file(plain, rz::test::simple_pdf(1).bytes());
  // 3 + 1 + 3 + 3 pages, so the inputs start at pages 1, 4, 5 and 8.
  EXPECT_EQ(merge_documents({a, plain, b, a}, out), 10u);
  std::string report;
  ASSERT_TRUE(rz::test::qpdf_check(out, &report)) << report;
  // Inside an input the chapter leads to its second page, the name to its third and the action to
  // its first. For the last copy of alpha, starting at 8, that gives 9, 10 and 8. The three inputs
  // with bookmarks all use the name "place", so it must be resolved within each input. The lost
  // bookmark is kept without a page, and the chapter's own open state survives under the closed
  // item.
  EXPECT_EQ(nested_outline_of(out), (std::vector<std::string>{
                                        "alpha 1 closed",
                                        "  A chapter 2 open",
                                        "    A by name 3",
                                        "    A by action 1",
                                        "  A lost 0",
                                        "plain 4",
                                        "beta 5 closed",
                                        "  B chapter 6 open",
                                        "    B by name 7",
                                        "    B by action 5",
                                        "  B lost 0",
                                        "alpha 8 closed",
                                        "  A chapter 9 open",
                                        "    A by name 10",
                                        "    A by action 8",
                                        "  A lost 0",
                                    }));
  // The top level is as before: one item per input, each closed.
  EXPECT_EQ(outline_of_top(out), (std::vector<OutlineItem>{{"alpha", 1}, {"plain", 4}, {"beta", 5}, {"alpha", 8}}));
}

// An input without pages is accepted and not an error. It stands both before and after the real
// one: the leading one must not shift the page of item "a", and the trailing one has no page to
// lead to.
TEST(Merge, InputWithoutPagesAddsNoOutlineItem) {
  RawPdf empty;
  empty.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  empty.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  empty.end_revision("/Root 1 0 R");
  TempDir dir;
  const auto e = dir.file("empty.pdf"), a = dir.file("a.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(e, empty.bytes());
  rz::test::write_file(a, rz::test::simple_pdf(1).bytes());
  EXPECT_EQ(merge_documents({e, a, e}, out), 1u);
  EXPECT_EQ(outline_of(out), (std::vector<OutlineItem>{{"a", 1}}));
}

// The first case shows a floor: inputs of 1.3 and 1.4 still give 1.5. The second puts the highest
// version in the middle, so neither the first nor the last input decides. The third shows that a
// single input is enough.
TEST(Merge, VersionIsTheHighestNeeded) {
  struct Case {
    std::vector<std::string> versions;
    std::string expected;
  };
  const std::vector<Case> cases = {{{"1.3", "1.4"}, "1.5"}, {{"1.4", "1.7", "1.6"}, "1.7"}, {{"2.0"}, "2.0"}};
  for (const auto& c : cases) {
    TempDir dir;
    std::vector<std::string> inputs;
    for (const auto& version : c.versions) {
      auto pdf = RawPdf(version);
      pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
      pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
      pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
      pdf.end_revision("/Root 1 0 R");
      // The current size serves as a running number, so the files are v0.pdf, v1.pdf and so on.
      inputs.push_back(dir.file("v" + std::to_string(inputs.size()) + ".pdf"));
      rz::test::write_file(inputs.back(), pdf.bytes());
    }
    const auto out = dir.file("out.pdf");
    merge_documents(inputs, out);
    EXPECT_EQ(info_value(rz::test::pdfinfo(out), "PDF version"), c.expected);
  }
}

// The failing cases share one output path, so the single check at the end covers them together.
// The good input often comes first, to let the merge get past one document before it fails.
TEST(Merge, FailuresWriteNothing) {
  TempDir dir;
  const auto a = dir.file("a.pdf"), out = dir.file("out.pdf");
  rz::test::write_file(a, rz::test::simple_pdf(1).bytes());
  rz::test::write_file(dir.file("junk.pdf"), std::string("not a pdf at all"));
  EXPECT_EQ(merge_error({}, out), "Invalid operation: At least one PDF is required to merge");
  // Just the prefix is compared here and in the next check; the details after it are left open.
  EXPECT_TRUE(merge_error({a, dir.file("missing.pdf")}, out).starts_with("I/O error: "));
  EXPECT_TRUE(merge_error({a, dir.file("junk.pdf")}, out).starts_with("PDF engine error: "));

  // A source without a catalog: its page tree alone is not enough.
  RawPdf no_catalog;
  no_catalog.object(1, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>");
  no_catalog.object(2, "<< /Type /Page /Parent 1 0 R /MediaBox [0 0 100 100] >>");
  no_catalog.end_revision("");
  rz::test::write_file(dir.file("no_catalog.pdf"), no_catalog.bytes());
  RawPdf nothing;
  // Neither a catalog nor a page tree, just a dictionary with a producer.
  nothing.object(1, "<< /Producer (nobody) >>");
  nothing.end_revision("");
  rz::test::write_file(dir.file("nothing.pdf"), nothing.bytes());
  EXPECT_EQ(merge_error({a, dir.file("no_catalog.pdf")}, out), "Invalid operation: Missing Catalog root in source PDFs");
  EXPECT_EQ(merge_error({dir.file("no_catalog.pdf"), a}, out), "Invalid operation: Missing Catalog root in source PDFs");
  // The same file gives different messages: alone it is reported for its missing page tree,
  // together with another input for its missing catalog.
  EXPECT_EQ(merge_error({dir.file("nothing.pdf")}, out), "Invalid operation: Missing Pages root in source PDFs");
  EXPECT_EQ(merge_error({dir.file("nothing.pdf"), a}, out), "Invalid operation: Missing Catalog root in source PDFs");
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The second argument is the number used in the fallback title. The last extension goes, a leading
// dot does not start one, and a path that ends in a slash or in .. or is empty falls back to
// "Document 4". The paths need not exist.
TEST(Merge, TitleIsTheFileStem) {
  struct Case {
    std::string path, title;
  };
  const std::vector<Case> cases = {
      {"/tmp/report.pdf", "report"},
      {"annex.final.pdf", "annex.final"},
      {"notes", "notes"},
      {".hidden", ".hidden"},
      {"/tmp/dir/", "Document 4"},
      {"/tmp/..", "Document 4"},
      {"", "Document 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(merge_input_title(c.path, 4), c.title) << c.path;
}

}  // namespace
}  // namespace rz::engine
