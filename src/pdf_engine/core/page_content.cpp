#include "pdf_engine/core/page_content.h"

#include <optional>
#include <vector>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/page_attributes.h"

namespace rz::engine {

using rz::pdf::PdfDocument;
using rz::pdf::PdfObject;

namespace {

// The page's old content as readers read it, its streams joined (a string,
// array or dictionary goes on into the next stream; a word ends with its
// stream), or nothing when a stream of it cannot be read (its nesting is
// then unknown and the plain wrapping stays).
std::optional<std::string> joined_content(const std::vector<PdfObject>& streams) {
  std::string joined;
  for (const auto& stream : streams) {
    if (!stream.is_stream()) continue;
    try {
      if (!joined.empty()) joined += '\n';
      joined += stream.stream_data();
    } catch (const EngineError&) {
      return std::nullopt;
    }
  }
  return joined;
}

// A name in `dictionary` that is not taken yet: `base`, or base2, base3 ...
std::string free_name(const PdfObject& dictionary, const std::string& base) {
  std::string name = base;
  for (int k = 2; dictionary.has(name); ++k) name = base + std::to_string(k);
  return name;
}

// The old content, which stops poppler part-way, as a form that the page
// draws: poppler's stop then ends only the form, as for any form.
std::vector<PdfObject> drawn_as_form(PdfDocument& document, PdfObject& page, std::string content) {
  const PageBox box = page_media_box(page);
  PdfObject bbox = PdfObject::array();
  for (const float v : {box.x0, box.y0, box.x1, box.y1}) bbox.push_back(PdfObject::real(v));
  PdfObject dictionary = PdfObject::dictionary();
  dictionary.set("Type", PdfObject::name("XObject"));
  dictionary.set("Subtype", PdfObject::name("Form"));
  dictionary.set("BBox", bbox);
  dictionary.set("Resources", page_resources(page));
  const PdfObject form = document.new_stream(std::move(content), dictionary);
  PdfObject forms = own_resource_category(page, "XObject");
  const std::string name = free_name(forms, "QuorvaContent");
  forms.set(name, form);
  return {document.new_stream("q /" + name + " Do Q\n")};
}

}  // namespace

void append_page_content(PdfDocument& document, PdfObject& page, std::string content) {
  PdfObject added = document.new_stream(std::move(content));
  const PdfObject old = page.get("Contents");
  if (!old.is_array() && !old.is_stream()) {
    page.set("Contents", added);
    return;
  }
  std::vector<PdfObject> old_streams = old.is_array() ? old.items() : std::vector<PdfObject>{old};
  auto old_content = joined_content(old_streams);
  ContentNesting n = old_content ? scan_content_nesting(*old_content) : ContentNesting{};
  if (n.stops_readers) {
    old_streams = drawn_as_form(document, page, std::move(*old_content));
    n = ContentNesting{};
  }
  // Readers ignore a restore with nothing saved, so each one the old content
  // has too many would otherwise pop our save and leave its state (a clip, a
  // matrix) in force for the new content.
  std::string open;
  for (int k = 0; k < n.unmatched_restores; ++k) open += "q ";
  open += "q\n";
  std::string close = "\n" + n.unterminated;
  if (!n.unterminated.empty()) close += "\n";
  if (n.open_text) close += "ET ";
  for (int k = 0; k < n.open_marked; ++k) close += "EMC ";
  for (int k = 0; k < n.open_saves; ++k) close += "Q ";
  close += "Q\n";

  PdfObject wrapped = PdfObject::array();
  wrapped.push_back(document.new_stream(std::move(open)));
  for (const auto& element : old_streams) wrapped.push_back(element);
  wrapped.push_back(document.new_stream(std::move(close)));
  wrapped.push_back(added);
  page.set("Contents", wrapped);
}

PdfObject own_page_resources(PdfObject& page) {
  PdfObject own = page.get("Resources");
  if (own.is_dictionary() && !own.is_indirect()) return own;
  PdfObject resources = page_resources(page);
  page.set("Resources", resources);
  return page.get("Resources");
}

PdfObject own_resource_category(PdfObject& page, const char* category) {
  PdfObject resources = own_page_resources(page);
  PdfObject current = resources.get(category);
  if (current.is_dictionary() && !current.is_indirect()) return current;
  PdfObject copy = current.is_dictionary() ? current.copy() : PdfObject::dictionary();
  resources.set(category, copy);
  return resources.get(category);
}

void add_helvetica_font_resource(PdfDocument& document, PdfObject& page) {
  const PdfObject effective = page_resources(page);
  if (effective.get("Font").has("QuorvaF1")) {
    // Found in inherited resources: make them the page's own so the page keeps
    // the font if it is moved under another parent.
    if (!page.has("Resources")) page.set("Resources", effective);
    return;
  }
  PdfObject fonts = own_resource_category(page, "Font");
  PdfObject font = PdfObject::dictionary();
  font.set("Type", PdfObject::name("Font"));
  font.set("Subtype", PdfObject::name("Type1"));
  font.set("BaseFont", PdfObject::name("Helvetica"));
  font.set("Encoding", PdfObject::name("WinAnsiEncoding"));
  fonts.set("QuorvaF1", document.add_object(font));
}

}  // namespace rz::engine
