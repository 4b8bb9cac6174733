// Merging twenty real-looking documents with `merge_pdfs` (through
// rovozirov-invoke, as a command line) against the qpdf command line joining
// the same files (qpdf --empty --pages ... --), in the same run: seconds and
// CPU seconds, best of 3, runs alternating, and the ratios. The engine call
// made in this process is timed too.
//
// The inputs, about 780 pages and 19 MB in 20 files, are made first:
// - 8 word-processor documents: LibreOffice Writer's tagged PDF export with
//   bookmarks of generated chapters (headings, paragraphs with links inside
//   the document and to the web, a table and a photograph each), about 33
//   pages each, fonts embedded and resources shared between pages. When
//   soffice is missing, 8 more reports stand in for them.
// - 8 reports written by this engine, with object streams: 55 text pages,
//   each with a photograph-like picture of its own and a link to the next
//   page, a named destination per chapter, page labels i, ii, then 1, 2 ...
// - 2 forms: 12 pages, a filled text field and a hidden layer on each.
// - 2 manuals installed with the system (PDFs under /usr/share/doc), when
//   there are any; else reports.
// The merged file must keep the layers, form fields, named destinations and
// page labels of its inputs, or the benchmark fails.
//
// qpdf is much slower on the word processor's tagged exports than on the
// rest, so the same comparison is also made, in the same run, on the inputs
// without them: the ratio there shows what the merge costs on ordinary files.
//
//   merge_bench [folder]   (inputs are kept in `folder` and reused by later runs)

#include <sys/resource.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/image/encode.h"
#include "pdf_engine/organize/merge.h"
#include "support/bench_documents.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;
using rz::engine::PdfDocument;
using rz::pdf::PdfObject;

// The first four add up to the 20 input files. The checks at the end of main use kForms and
// kReports as well, so a change here moves what they demand.
constexpr int kWordDocuments = 8;
constexpr int kReports = 8;
constexpr int kForms = 2;
constexpr int kManuals = 2;
constexpr int kChapters = 11;
constexpr int kReportPages = 55;

// A xorshift generator that updates the caller's state in place. The state must not be zero, since
// zero maps to itself and would repeat for ever.
std::uint32_t next_random(std::uint32_t& state) {
  state ^= state << 13, state ^= state >> 17, state ^= state << 5;
  return state;
}

// Smooth colour fields with grain: compresses as a photograph does.
rz::Bytes photograph_jpeg(int width, int height, std::uint32_t seed) {
  // The layout is left at its default, and the buffer is sized for three bytes per pixel to go
  // with it.
  rz::engine::DecodedImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  // Adding the seed gives each picture its own grain. The sum would wrap to the forbidden zero
  // state only at seed 1831433054, far above the seeds used here.
  std::uint32_t state = 2463534242u + seed;
  const double fx = 0.01 + (seed % 7) * 0.003, fy = 0.013 + (seed % 5) * 0.002;
  std::size_t at = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        // Lies between -1 and 1. The channel number changes the frequency in both directions, so
        // the three channels vary separately and the fields come out coloured instead of grey.
        const double wave = std::sin(x * fx * (c + 1) + seed) * std::cos(y * fy * (3 - c));
        // Gives -24 to 23. With the wave scaled to 100 either way, the sample stays within 128 -
        // 100 - 24 = 4 and 128 + 100 + 23 = 251, so the clamp below matters only if these
        // amplitudes grow.
        const int grain = static_cast<int>(next_random(state) % 48) - 24;
        image.pixels[at++] = static_cast<std::uint8_t>(std::clamp(128 + static_cast<int>(wave * 100) + grain, 0, 255));
      }
    }
  }
  return rz::engine::encode_jpeg(image, 85);
}

// The state is taken by reference, so successive calls carry on one sequence and paragraphs
// differ, while the same starting state gives the same text again.
std::string words(std::uint32_t& state, int count) {
  static const char* const kWords[] = {"river",  "stone",   "market", "window", "station", "garden", "harbour",
                                       "ledger", "signal",  "meadow", "copper", "lantern", "orchard", "timber",
                                       "quarry", "compass", "bridge", "thread", "anchor",  "furnace"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    // The divisor is the length of kWords and must follow it when words are added or removed.
    text += kWords[next_random(state) % 20];
  }
  return text;
}

void write_text(const std::string& path, const std::string& text) {
  rz::test::write_file(path, rz::Bytes(text.begin(), text.end()));
}

// Chapters of headings, linked paragraphs, a table and a photograph, as HTML
// for the word processor.
void write_word_source(const std::string& folder, int document) {
  // One state per document feeds both the paragraphs and the table cells, so adding a draw
  // anywhere changes all the text after it.
  std::uint32_t state = 977u + static_cast<std::uint32_t>(document);
  std::string html = "<html><head><meta charset=\"utf-8\"><title>Handbook " + std::to_string(document + 1) +
                     "</title></head><body>\n";
  for (int chapter = 0; chapter < kChapters; ++chapter) {
    const std::string picture = "picture" + std::to_string(document) + "_" + std::to_string(chapter) + ".jpg";
    // The picture is saved beside the HTML, which names it without a folder. The seed document *
    // 31 + chapter is unique as long as there are at most 31 chapters, so no two pictures share
    // one.
    rz::test::write_file(folder + "/" + picture,
                         photograph_jpeg(520, 350, static_cast<std::uint32_t>(document * 31 + chapter)));
    html += "<h1 id=\"c" + std::to_string(chapter) + "\">Chapter " + std::to_string(chapter + 1) + "</h1>\n";
    for (int section = 0; section < 3; ++section) {
      html += "<h2>Section " + std::to_string(chapter + 1) + "." + std::to_string(section + 1) + "</h2>\n";
      for (int paragraph = 0; paragraph < 5; ++paragraph) {
        // The in-document link goes to the id of the next chapter's heading and wraps at the end:
        // in chapter index 10, (10 + 1) % 11 = 0 leads back to c0.
        html += "<p>" + words(state, 85) + " <a href=\"#c" + std::to_string((chapter + 1) % kChapters) +
                "\">next chapter</a> <a href=\"https://example.org/" + std::to_string(paragraph) +
                "\">reference</a>.</p>\n";
      }
    }
    html += "<table border=\"1\">";
    for (int row = 0; row < 6; ++row) {
      html += "<tr>";
      for (int column = 0; column < 5; ++column) html += "<td>" + std::to_string(next_random(state) % 1000) + "</td>";
      html += "</tr>";
    }
    html += "</table>\n<p><img src=\"" + picture + "\" width=\"420\"></p>\n";
  }
  html += "</body></html>\n";
  write_text(folder + "/handbook" + std::to_string(document) + ".html", html);
}

// Writes all the sources, then converts them in one soffice run. On failure it returns false and
// may leave some names in inputs, which the caller has to clear.
bool make_word_documents(const std::string& folder, std::vector<std::string>& inputs) {
  const std::string work = folder + "/word-sources";
  fs::create_directories(work);
  // A profile inside the work folder keeps this run apart from the user's own LibreOffice. The
  // filter options ask for tags and bookmarks, which the plain PDF export target would leave to
  // the defaults.
  std::vector<std::string> argv{"soffice", "-env:UserInstallation=file://" + work + "/profile", "--headless",
                                "--convert-to",
                                "pdf:writer_pdf_Export:{\"UseTaggedPDF\":{\"type\":\"boolean\",\"value\":\"true\"},"
                                "\"ExportBookmarks\":{\"type\":\"boolean\",\"value\":\"true\"}}",
                                "--outdir", folder};
  for (int d = 0; d < kWordDocuments; ++d) {
    write_word_source(work, d);
    argv.push_back(work + "/handbook" + std::to_string(d) + ".html");
  }
  const auto result = rz::test::run_program(argv);
  for (int d = 0; d < kWordDocuments; ++d) {
    const std::string pdf = folder + "/handbook" + std::to_string(d) + ".pdf";
    // Success needs both a zero status and the file itself, so a source that soffice passed over
    // without an error is still noticed.
    if (result.status != 0 || !fs::exists(pdf)) return false;
    inputs.push_back(pdf);
  }
  return true;
}

PdfObject page_label(const char* style) {
  PdfObject label = PdfObject::dictionary();
  label.set("S", PdfObject::name(style));
  return label;
}

// Text pages with their own pictures, links to the next page, a named
// destination per chapter of 10 pages and page labels; object streams.
void make_report(const std::string& path, int pages, std::uint32_t seed) {
  auto doc = PdfDocument::create("1.7");
  const PdfObject font = rz::test::add_bench_font(doc);
  rz::test::BenchPageStyle style;
  style.image_side = 84;
  style.image_matrix = "220 0 0 220 330 540";
  style.lines = 30;
  std::vector<PdfObject> list;
  for (int p = 0; p < pages; ++p) {
    // The last argument is different for each page of every report while a report has at most 1000
    // pages: seed 100 gives 100000 to 100054.
    list.push_back(rz::test::add_bench_page(doc, font, style, "Report " + std::to_string(seed) + " page " +
                                                                  std::to_string(p + 1),
                                            seed * 1000 + static_cast<std::uint32_t>(p)));
  }
  // A second pass over the pages, because a link's destination is the next page's object, which
  // must exist first.
  PdfObject names = PdfObject::array();
  for (std::size_t p = 0; p < list.size(); ++p) {
    // The last page has no successor and so gets no link.
    if (p + 1 < list.size()) {
      PdfObject link = PdfObject::parse("<< /Type /Annot /Subtype /Link /Rect [50 50 150 70] /Border [0 0 0] >>");
      link.set("Dest", PdfObject::array({list[p + 1], PdfObject::name("Fit")}));
      list[p].set("Annots", PdfObject::array({doc.add_object(link)}));
    }
    // Pages 0, 10, ... 50 of a 55-page report give chapter1 to chapter6. A name tree needs its
    // keys in sorted order, which this order of insertion keeps up to chapter9; chapter10 would
    // belong before chapter2.
    if (p % 10 == 0) {
      names.push_back(PdfObject::string("chapter" + std::to_string(p / 10 + 1)));
      names.push_back(PdfObject::array({list[p], PdfObject::name("Fit")}));
    }
  }
  doc.set_page_list(list);
  PdfObject tree = PdfObject::dictionary();
  tree.set("Names", names);
  PdfObject name_trees = PdfObject::dictionary();
  name_trees.set("Dests", tree);
  doc.catalog().set("Names", name_trees);
  // Pairs of zero-based page index and label style: roman from index 0, decimal from index 2.
  // Numbering restarts with each range, so index 2 is labelled 1 and the last of 55 pages, index
  // 54, is labelled 53.
  PdfObject nums = PdfObject::array({PdfObject::integer(0), page_label("r"), PdfObject::integer(2), page_label("D")});
  PdfObject labels = PdfObject::dictionary();
  labels.set("Nums", nums);
  doc.catalog().set("PageLabels", labels);
  rz::pdf::WriteOptions options;
  options.object_streams = rz::pdf::WriteOptions::ObjectStreams::Generate;
  const rz::Bytes bytes = doc.write_to_bytes(options);
  rz::test::write_file(path, bytes);
}

// A filled text field and a hidden layer on every page.
void make_form(const std::string& path, int pages, std::uint32_t seed) {
  auto doc = PdfDocument::create("1.7");
  const PdfObject font = rz::test::add_bench_font(doc);
  // One layer object is shared by all pages of a form, so each form adds exactly one layer to the
  // merged file, which main counts.
  const PdfObject layer = doc.add_object(PdfObject::parse("<< /Type /OCG /Name (Draft notes) >>"));
  PdfObject fields = PdfObject::array();
  std::vector<PdfObject> list;
  for (int p = 0; p < pages; ++p) {
    PdfObject page = rz::test::add_bench_page(doc, font, {}, "Form " + std::to_string(seed) + " page " +
                                                                 std::to_string(p + 1),
                                              seed * 1000 + static_cast<std::uint32_t>(p));
    PdfObject properties = PdfObject::dictionary();
    // Ties the name /Draft, used by the marked content below, to the layer object. Without this
    // entry the content would belong to no layer.
    properties.set("Draft", layer);
    page.get("Resources").set("Properties", properties);
    // The page's own content stays first and the layer's text follows as a second stream, so the
    // original stream needs no rewriting.
    page.set("Contents", PdfObject::array({page.get("Contents"),
                                           doc.new_stream("/OC /Draft BDC BT /F1 9 Tf 50 40 Td (draft) Tj ET EMC")}));
    // Field and widget are one dictionary, which is why the same object is listed both in the
    // page's Annots and in the form's Fields.
    PdfObject field = PdfObject::parse(
        "<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [300 40 540 60] /DA (/Helv 10 Tf 0 g) /V (filled) >>");
    // Both forms name their fields answer1 to answer12, so the merge has to cope with equal names
    // from different files.
    field.set("T", PdfObject::string("answer" + std::to_string(p + 1)));
    field.set("P", page);
    // From here on the variable stands for the object added to the document, so Annots and Fields
    // point to one field and not to two copies.
    field = doc.add_object(field);
    page.set("Annots", PdfObject::array({field}));
    fields.push_back(field);
    list.push_back(page);
  }
  doc.set_page_list(list);
  // The widgets carry a value but no appearance stream, so viewers are asked to draw them.
  PdfObject form = PdfObject::parse("<< /DA (/Helv 0 Tf 0 g) /NeedAppearances true >>");
  form.set("Fields", fields);
  doc.catalog().set("AcroForm", form);
  PdfObject config = PdfObject::dictionary();
  // Listing the layer under OFF in the default configuration is what hides it when the file is
  // opened.
  config.set("OFF", PdfObject::array({layer}));
  PdfObject properties = PdfObject::dictionary();
  properties.set("OCGs", PdfObject::array({layer}));
  properties.set("D", config);
  doc.catalog().set("OCProperties", properties);
  rz::test::write_file(path, doc.write_to_bytes());
}

std::vector<std::string> system_manuals() {
  std::vector<std::string> found;
  std::error_code ec;
  // Uses the error-code forms, so a missing folder gives an empty list and no exception. An error
  // while stepping ends the walk with what was found so far; one from the checks on a single entry
  // is overwritten by the next step.
  for (fs::recursive_directory_iterator it("/usr/share/doc", ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".pdf" && it->file_size(ec) > 50'000)
      found.push_back(it->path().string());
  }
  // Directory order is unspecified, so sorting before the cut makes the choice of manuals
  // repeatable on one machine.
  std::sort(found.begin(), found.end());
  if (found.size() > kManuals) found.resize(kManuals);
  return found;
}

// The number of inputs is always 20, because reports fill every gap: without soffice and without
// manuals there are 8 + 8 + 2 = 18 reports beside the 2 forms.
std::vector<std::string> make_inputs(const std::string& folder) {
  std::vector<std::string> inputs;
  int reports = kReports;
  if (!make_word_documents(folder, inputs)) {
    std::fprintf(stderr, "soffice made no documents: reports stand in for them\n");
    // Drops names added before the failure; otherwise they would be merged in addition to the
    // reports that replace them.
    inputs.clear();
    reports += kWordDocuments;
  }
  for (int f = 0; f < kForms; ++f) {
    inputs.push_back(folder + "/form" + std::to_string(f) + ".pdf");
    make_form(inputs.back(), 12, 500 + static_cast<std::uint32_t>(f));
  }
  const auto manuals = system_manuals();
  reports += kManuals - static_cast<int>(manuals.size());
  for (int r = 0; r < reports; ++r) {
    inputs.push_back(folder + "/report" + std::to_string(r) + ".pdf");
    make_report(inputs.back(), kReportPages, 100 + static_cast<std::uint32_t>(r));
  }
  for (const auto& manual : manuals) {
    inputs.push_back(folder + "/" + fs::path(manual).filename().string());
    // Overwriting lets a folder that already holds copies be filled again; the default would throw
    // on an existing file.
    fs::copy_file(manual, inputs.back(), fs::copy_options::overwrite_existing);
  }
  // Interleaved, as a user's pick of files would be.
  std::vector<std::string> mixed;
  // Steps through the list by sevens, giving 0, 7, 14, 1, 8 and so on. It visits each file once
  // because 7 and 20 share no factor; a count divisible by 7 would repeat some files and lose
  // others.
  for (std::size_t i = 0; i < inputs.size(); ++i) mixed.push_back(inputs[(i * 7) % inputs.size()]);
  return mixed;
}

// The system's figure covers children that have ended and been waited for, and it only ever grows,
// so callers take the difference between two readings. User and system time are added together.
double children_cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The huge starting values make the first run replace them. The two minima are kept separately, so
// the best time and the best CPU time may come from different runs.
struct Figure {
  double seconds = 1e30;
  double cpu = 1e30;
};

// Keeps the best of repeated calls in figure. The CPU reading after the run counts the program
// only once run_program has waited for it, and no other child may end in between or its time would
// be added.
void run_timed(Figure& figure, const std::vector<std::string>& argv, const std::string& stdin_text = "") {
  const double cpu_before = children_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  const auto result = rz::test::run_program(argv, stdin_text);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Anything but zero stops the benchmark, including qpdf's status 3 for warnings, so a run that
  // went wrong can't supply the best time.
  rz::test::bench_require(result.status == 0, argv[0] + " failed: " + result.err);
  figure.seconds = std::min(figure.seconds, seconds);
  figure.cpu = std::min(figure.cpu, children_cpu_seconds() - cpu_before);
}

// Asks for a single top-level key, to keep the text small. The exit status is ignored: if qpdf
// prints nothing, the counts made from the text are zero and the checks fail.
std::string qpdf_json(const std::string& path, const std::string& key) {
  return rz::test::run_program({"qpdf", "--json=2", "--json-key=" + key, path}).out;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  rz::test::TempDir scratch;
  const std::string folder = argc > 1 ? argv[1] : scratch.file("inputs");
  fs::create_directories(folder);
  const std::string list_file = folder + "/inputs.txt";
  std::vector<std::string> inputs;
  // The list is written after all inputs are made, so a folder left half filled by an interrupted
  // run has no list and is generated anew. It also keeps the mixed order for later runs.
  if (fs::exists(list_file)) {
    std::string line;
    const rz::Bytes listed = rz::test::read_file(list_file);
    for (const char c : listed) {
      // A name is taken when its newline is reached, so the last line needs one too; the writer
      // below ends every entry that way. Empty lines are skipped.
      if (c != '\n') {
        line += c;
      } else if (!line.empty()) {
        inputs.push_back(line);
        line.clear();
      }
    }
  } else {
    inputs = make_inputs(folder);
    std::string listed;
    for (const auto& input : inputs) listed += input + "\n";
    write_text(list_file, listed);
  }
  double size = 0;
  std::size_t pages = 0;
  for (const auto& input : inputs) {
    size += static_cast<double>(rz::engine::file_size(input));
    // Counted from the inputs themselves, before any merge, as the total the merged page count
    // must match.
    pages += rz::engine::load_document_file(input).page_count();
  }

  const std::string command_out = scratch.file("command.pdf");
  const std::string engine_out = scratch.file("engine.pdf");
  const std::string qpdf_out = scratch.file("qpdf.pdf");
  // Files are named without page ranges, which qpdf takes as all their pages. Every run writes the
  // same output path.
  const auto qpdf_line = [&](const std::vector<std::string>& files) {
    std::vector<std::string> argv{"qpdf", "--empty", "--pages"};
    argv.insert(argv.end(), files.begin(), files.end());
    argv.insert(argv.end(), {"--", qpdf_out});
    return argv;
  };
  // The JSON request goes in on standard input, with "-" as the command's argument, so the long
  // list of paths stays off the command line.
  const auto request = [&](const std::vector<std::string>& files) {
    return "{\"inputPaths\":" + rz::test::json_quoted_list(files) +
           ",\"outputPath\":" + rz::test::json_quoted(command_out) + "}";
  };
  std::vector<std::string> ordinary;
  for (const auto& input : inputs) {
    // rfind with position 0 tests only the start of the name. When reports stood in for the
    // handbooks nothing is filtered out, and both comparisons use the same files.
    if (fs::path(input).filename().string().rfind("handbook", 0) != 0) ordinary.push_back(input);
  }

  Figure command, peer, ordinary_command, ordinary_peer;
  double engine = 1e30;
  std::uint32_t merged = 0;
  for (int run = 0; run < 3; ++run) {
    // The smaller set goes first because both sets write to the same output files: the full merge
    // must come last, since the checks and sizes below read what the final run left.
    run_timed(ordinary_command, {RZ_INVOKE_PATH, "merge_pdfs", "-"}, request(ordinary));
    run_timed(ordinary_peer, qpdf_line(ordinary));
    run_timed(command, {RZ_INVOKE_PATH, "merge_pdfs", "-"}, request(inputs));
    run_timed(peer, qpdf_line(inputs));
    // One timing per round, with the minimum kept outside, so the engine call alternates with the
    // others while still giving a best of three.
    engine = std::min(engine, rz::test::best_seconds(1, [&] { merged = rz::engine::merge_documents(inputs, engine_out); }));
  }

  // This count comes from the engine call in this process; the checks that follow look at the file
  // written by the command.
  rz::test::bench_require(merged == pages, "the merge lost pages");
  rz::test::bench_require(rz::test::qpdf_check(command_out), "qpdf --check refuses the merged file");
  const std::string form = qpdf_json(command_out, "acroform");
  // Two forms with 12 fields each; the 12 is the page count make_inputs passes to make_form and
  // must change with it.
  rz::test::bench_require(count(form, "\"fullname\"") >= 2 * 12, "form fields were lost");
  // Each report brings two label ranges, so at least 16 entries are due. It is a lower bound
  // because there may be more reports than kReports.
  rz::test::bench_require(count(qpdf_json(command_out, "pagelabels"), "\"index\"") >= static_cast<std::size_t>(2 * kReports),
                          "page labels were lost");
  const std::string dests = rz::test::run_program({"pdfinfo", "-dests", command_out}).out;
  // Every report defines chapter4, so the names clash in the merge. The search is for one followed
  // by a hyphen, a form no report uses itself, so it shows that clashing names were kept apart by
  // a suffix.
  rz::test::bench_require(dests.find("chapter4-") != std::string::npos, "named destinations were lost");
  auto merged_document = rz::engine::load_document_file(command_out);
  // Must match exactly: the two forms' layers have the same name, and joining them into one would
  // give 1 where 2 is expected.
  rz::test::bench_require(merged_document.catalog().get("OCProperties").get("OCGs").size() == kForms,
                          "layers were lost");

  std::printf("merge of %zu documents, %zu pages, %.1f MB in (best of 3, runs alternating)\n", inputs.size(), pages,
              size / 1e6);
  std::printf("merge_pdfs  %.3f s  cpu %.3f s  (%.1f MB out)\n", command.seconds, command.cpu,
              static_cast<double>(rz::engine::file_size(command_out)) / 1e6);
  std::printf("qpdf        %.3f s  cpu %.3f s  (%.1f MB out)\n", peer.seconds, peer.cpu,
              static_cast<double>(rz::engine::file_size(qpdf_out)) / 1e6);
  std::printf("engine call %.3f s in this process\n", engine);
  // Ours over qpdf's, so a value below 1 means merge_pdfs was faster.
  std::printf("ratio       %.2f  (cpu %.2f)\n", command.seconds / peer.seconds, command.cpu / peer.cpu);
  std::printf("without the word processor's %zu exports (%zu documents):\n", inputs.size() - ordinary.size(),
              ordinary.size());
  std::printf("merge_pdfs  %.3f s  cpu %.3f s\n", ordinary_command.seconds, ordinary_command.cpu);
  std::printf("qpdf        %.3f s  cpu %.3f s\n", ordinary_peer.seconds, ordinary_peer.cpu);
  std::printf("ratio       %.2f  (cpu %.2f)\n", ordinary_command.seconds / ordinary_peer.seconds,
              ordinary_command.cpu / ordinary_peer.cpu);
  return 0;
}
