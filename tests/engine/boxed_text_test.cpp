// Notes and text fields burn their text wrapped into the box as the window
// shows it: every typed word lands on the page, inside the page box.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "pdf_engine/annotate/burn_annotations.h"
#include "pdf_engine/annotate/drawer.h"
#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/font_metrics.h"
#include "support/marks.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using payload::AnnotationItem;

Bytes page_pdf(const std::string& entries) {
  test::RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R " + entries + " >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf.bytes();
}

// Words of about 300 characters, as a long note holds them.
std::string long_note(int characters) {
  const char* words[] = {"The", "2009", "benchmark", "results", "were", "compared", "against", "baseline",
                         "numbers;", "every", "figure", "must", "stay", "readable", "(twice)."};
  std::string text;
  for (int i = 0; static_cast<int>(text.size()) < characters; ++i) {
    if (i) text += ' ';
    text += words[i % std::size(words)];
  }
  return text;
}

std::vector<std::string> split(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

struct Word {
  std::string text;
  double x_min, y_min, x_max, y_max;
};

std::vector<Word> bbox_words(const std::string& path) {
  const std::string out = test::run_program({"pdftotext", "-bbox", path, "-"}).out;
  static const std::regex word(
      "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>");
  std::vector<Word> words;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), word); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    words.push_back({m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  return words;
}

TEST(BoxedText, EveryWordOfALongNoteLandsInsideThePage) {
  struct Case {
    const char* name;
    std::string page;
    double shown_width, shown_height;
    AnnotationItem note;
  } cases[] = {
      // As the window places a new note: 0.22 x 0.08 of the page, here near its right edge.
      {"right edge", "/MediaBox [0 0 595 842]", 595, 842, test::text_mark("note", 0.9f, 0.3f, 0.22f, 0.08f, long_note(300))},
      {"turned page", "/MediaBox [0 0 595 842] /Rotate 90", 842, 595,
       test::text_mark("note", 0.85f, 0.85f, 0.22f, 0.08f, long_note(300))},
      // Taller than the whole page: set smaller, still all on it.
      {"small page", "/MediaBox [0 0 200 150]", 200, 150, test::text_mark("note", 0.5f, 0.5f, 0.5f, 0.2f, long_note(600))},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::write_file(dir.file("in.pdf"), page_pdf(c.page));
    ASSERT_EQ(burn_annotations_file(dir.file("in.pdf"), dir.file("out.pdf"), {c.note}), 1u);
    std::vector<std::string> read;
    for (const Word& w : bbox_words(dir.file("out.pdf"))) {
      read.push_back(w.text);
      EXPECT_GE(w.x_min, -0.5) << w.text;
      EXPECT_GE(w.y_min, -0.5) << w.text;
      EXPECT_LE(w.x_max, c.shown_width + 0.5) << w.text;
      EXPECT_LE(w.y_max, c.shown_height + 0.5) << w.text;
    }
    EXPECT_EQ(read, split(*c.note.text));
  }
}

// A note drawn straight onto a 600 x 800 page; answers its content.
class NoteDrawing {
 public:
  NoteDrawing() : document_(load_document_bytes(page_pdf("/MediaBox [0 0 600 800]"))), state_(document_) {
    frame_ = make_page_frame(document_.pages()[0]);
  }
  std::string draw(const AnnotationItem& item) {
    frame_.content.clear();
    const MappedRect rect = *map_box(frame_, item.x, item.y, item.width, item.height);
    DrawContext context{state_, frame_, item, parse_hex_color(item.color), rect};
    find_drawer(item.kind)(context);
    return frame_.content;
  }

 private:
  PdfDocument document_;
  BurnState state_;
  PageFrame frame_;
};

struct Shown {
  std::vector<float> box;  // x, y, width, height of the drawn box
  std::vector<std::string> lines;
  std::vector<float> baselines;
  float x = 0;
};

Shown shown(const std::string& content) {
  Shown s;
  std::smatch m;
  static const std::regex box("([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) re B");
  if (std::regex_search(content, m, box)) {
    for (int i = 1; i <= 4; ++i) s.box.push_back(std::stof(m[i]));
  }
  static const std::regex line("Tf ([-0-9.]+) ([-0-9.]+) Td \\(((?:[^\\\\)]|\\\\.)*)\\) Tj");
  for (auto it = std::sregex_iterator(content.begin(), content.end(), line); it != std::sregex_iterator(); ++it) {
    s.x = std::stof((*it)[1]);
    s.baselines.push_back(std::stof((*it)[2]));
    s.lines.push_back(std::regex_replace((*it)[3].str(), std::regex("\\\\(.)"), "$1"));
  }
  return s;
}

TEST(BoxedText, NoteLinesBreakWhereTheWindowBreaksThem) {
  NoteDrawing d;
  // 0.22 of 600 points: 132 wide, 118 of them inside the padding; 11-point Helvetica.
  const auto note = test::text_mark("note", 0.1f, 0.1f, 0.22f, 0.08f, long_note(300));
  const Shown s = shown(d.draw(note));
  ASSERT_EQ(s.box.size(), 4u);
  ASSERT_GT(s.lines.size(), 5u);
  EXPECT_FLOAT_EQ(s.x, 60 + 7);
  std::string joined;
  for (std::size_t i = 0; i < s.lines.size(); ++i) {
    EXPECT_LE(standard_text_width("Helvetica", s.lines[i]) * 11, 118.0) << s.lines[i];
    if (i + 1 < s.lines.size()) {
      // Greedy: the next line's first word did not fit after this one.
      const std::string next = s.lines[i + 1].substr(0, s.lines[i + 1].find(' '));
      EXPECT_GT(standard_text_width("Helvetica", s.lines[i] + " " + next) * 11, 118.0) << s.lines[i];
      EXPECT_NEAR(s.baselines[i] - s.baselines[i + 1], 14.3, 0.02);
    }
    joined += (i ? " " : "") + s.lines[i];
  }
  EXPECT_EQ(joined, *note.text);
  // The box keeps its top edge (800 - 0.1 * 800) and grows down to hold the lines.
  EXPECT_NEAR(s.box[1] + s.box[3], 720, 0.01);
  EXPECT_NEAR(s.box[3], static_cast<float>(s.lines.size()) * 14.3f + 10, 0.02);
  EXPECT_NEAR(s.baselines.front(), 720 - 5 - 10.96, 0.02);
  // Typed line breaks start new lines; a short note keeps the minimum box
  // of 120 x 36 points, and its text fills that box.
  const Shown two = shown(d.draw(test::text_mark("note", 0.1f, 0.1f, 0.05f, 0.01f, "one\ntwo")));
  EXPECT_EQ(two.lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(two.box, (std::vector<float>{60, 681.4f, 120, 38.6f}));
  const Shown one = shown(d.draw(test::text_mark("note", 0.1f, 0.1f, 0.05f, 0.01f, "one")));
  EXPECT_EQ(one.box, (std::vector<float>{60, 684, 120, 36}));
}

TEST(BoxedText, TextFieldsWrapAndGrowDownwards) {
  NoteDrawing d;
  auto field = test::text_mark("textfield", 0.1f, 0.1f, 0.2f, 0.03f, "one two three four five six seven eight nine ten");
  field.font_size = 10;
  const Shown s = shown(d.draw(field));
  // 120 points wide: 110 between the paddings.
  ASSERT_GT(s.lines.size(), 1u);
  for (const std::string& line : s.lines) EXPECT_LE(standard_text_width("Helvetica", line) * 10, 110.0) << line;
  EXPECT_FLOAT_EQ(s.x, 65);
  EXPECT_NEAR(s.box[1] + s.box[3], 720, 0.01);
  EXPECT_GE(s.box[3], static_cast<float>(s.lines.size()) * 12.5f);
  // The lines sit centred in the grown box.
  const float middle = (s.baselines.front() + s.baselines.back()) * 0.5f;
  EXPECT_NEAR(middle, s.box[1] + (s.box[3] - 10) * 0.5f + 2, 0.02);
}

}  // namespace
}  // namespace rz::engine
