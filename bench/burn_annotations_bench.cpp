// Burning 2,000 marks (ten per page, every kind but text and redaction, a
// signature picture on every fifth page) into a 200-page document, bytes to
// bytes, as apply_annotations_mem and Save do: the engine alone, and the whole
// command through the dispatcher (JSON in and out). Best of three runs.
//
//   burn_annotations_bench [pages] [marks per page]   (default 200 10)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "payload/json/writer.h"
#include "pdf_engine/annotate/burn_annotations.h"
#include "pdf_engine/core/numbers.h"
#include "pdf_engine/image/encode.h"
#include "support/bench_documents.h"
#include "support/commands.h"
#include "support/data_url.h"
#include "support/raw_pdf.h"

namespace {

using rz::payload::AnnotationItem;

// The pixel buffer is zero-filled by resize, so the picture is transparent black until the loop
// sets some alpha bytes. make_marks calls this once and copies the resulting URL into each
// signature mark.
std::string signature_url() {
  rz::engine::DecodedImage image;
  image.width = 440;
  image.height = 150;
  image.layout = rz::engine::PixelLayout::Rgba;
  image.pixels.resize(std::size_t{440} * 150 * 4);
  // Steps one RGBA pixel at a time, so i / 4 is the pixel index and every seventh pixel is opaque.
  // As 440 leaves 6 when divided by 7, the pattern moves one column right per row (row 0 starts at
  // column 0, row 1 at column 1), giving slanted lines.
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i + 3] = (i / 4) % 7 == 0 ? 255 : 0;  // ink strokes on a transparent ground
  }
  return rz::test::data_url(rz::engine::encode_png(image));
}

std::string number(float value) {
  return rz::engine::format_shortest(value);
}

// Strings go in unescaped, so id, kind, colour and image data must hold no quote, backslash or
// control character. The optional members are left out when unset, not written as null.
std::string to_json(const AnnotationItem& a) {
  std::string json = R"({"id":")" + a.id + R"(","page":)" + std::to_string(a.page) + R"(,"kind":")" + a.kind +
                     R"(","x":)" + number(a.x) + R"(,"y":)" + number(a.y) + R"(,"width":)" + number(a.width) +
                     R"(,"height":)" + number(a.height) + R"(,"color":")" + a.color + "\"";
  if (a.points) {
    json += R"(,"points":[)";
    for (std::size_t i = 0; i < a.points->size(); ++i) {
      json +=
          (i ? "," : "") + std::string("[") + number((*a.points)[i].x) + "," + number((*a.points)[i].y) + "]";
    }
    json += "]";
  }
  if (a.image_data) json += R"(,"imageData":")" + *a.image_data + "\"";
  return json + "}";
}

rz::engine::AnnotationList make_marks(int pages, int per_page) {
  const std::string picture = signature_url();
  const char* kinds[] = {"rect",  "ellipse",   "highlight", "underline", "strikethrough",
                         "cross", "checkmark", "checkbox",  "stamp",     "note",
                         "date",  "textfield", "ink"};
  rz::engine::AnnotationList marks;
  for (int p = 1; p <= pages; ++p) {
    for (int k = 0; k < per_page; ++k) {
      AnnotationItem a;
      a.id = std::to_string(p) + "-" + std::to_string(k);
      a.page = static_cast<std::uint32_t>(p);
      // Thirteen kinds rotate with page and position: page 1 starts at index 1, "ellipse", and
      // page 13 at index 0, "rect".
      a.kind = kinds[(p + k) % std::size(kinds)];
      // x wraps after ten marks (0.05 to 0.77), while y keeps growing: the tenth mark is at 0.73,
      // a fourteenth at 1.01.
      a.x = 0.05f + 0.08f * static_cast<float>(k % 10);
      a.y = 0.1f + 0.07f * static_cast<float>(k);
      a.width = 0.2f;
      a.height = 0.05f;
      a.color = "#3366cc";
      if (a.kind == "ink") {
        a.points = std::vector<rz::payload::AnnotationPoint>{{0.1f, 0.1f}, {0.2f, 0.3f}, {0.4f, 0.2f}};
      }
      // Replaces the kind chosen above but keeps everything else, so on page 25, where the
      // rotation gives "ink" first, the signature still carries the ink points.
      if (k == 0 && p % 5 == 0) {
        a.kind = "signature";
        a.image_data = picture;
      }
      marks.push_back(std::move(a));
    }
  }
  return marks;
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::atoi(argv[1]) : 200;
  const int per_page = argc > 2 ? std::atoi(argv[2]) : 10;
  const rz::Bytes pdf = rz::test::simple_pdf(pages).bytes();
  const rz::engine::AnnotationList marks = make_marks(pages, per_page);

  std::size_t size = 0;
  const double engine =
      rz::test::best_seconds(3, [&] { size = rz::engine::burn_annotations(pdf, marks).size(); });
  std::printf("engine:  %zu marks into %d pages: %.3f s, output %zu bytes\n", marks.size(), pages, engine,
              size);

  // The request is built before the clock starts, so the command's time leaves out this assembly.
  std::string args = R"({"pdfBytes":)";
  rz::payload::append_json_bytes(args, pdf);
  args += R"(,"annotations":[)";
  for (std::size_t i = 0; i < marks.size(); ++i) args += (i ? "," : "") + to_json(marks[i]);
  args += "]}";
  bool ok = true;
  // The call stands left of && so that it runs even after an earlier failure; the other way round,
  // short-circuiting would skip the work and time nothing.
  const double command =
      rz::test::best_seconds(3, [&] { ok = rz::test::call_command("apply_annotations_mem", args).ok && ok; });
  std::printf("command: apply_annotations_mem, %zu bytes of arguments: %.3f s%s\n", args.size(), command,
              ok ? "" : " (FAILED)");
  return ok ? 0 : 1;
}
