/*
 * Draws annotations into the page content of a PDF, from bytes or from a file. The entry points
 * load a document, let paint_annotations group the items by page, and save the result. For each
 * page paint_page looks up a drawer by the item's kind and lets it add to the content of one
 * shared frame, which is appended to the page at the end. One BurnState runs through all pages and
 * carries the fonts and the count of drawn items.
 */
#include "pdf_engine/annotate/burn_annotations.h"

#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "pdf_engine/annotate/drawer.h"
#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/edit_save.h"
#include "pdf_engine/core/files.h"
#include "pdf_engine/core/page_content.h"

namespace rz::engine {
namespace {

using rz::payload::AnnotationItem;

void paint_page(BurnState& state, rz::pdf::PdfObject page, const std::vector<const AnnotationItem*>& items) {
  PageFrame frame = make_page_frame(page);
  // Comes before the drawers run, so the font is in the page's resources for whatever they write.
  add_helvetica_font_resource(state.document, frame.page);
  for (const AnnotationItem* item : items) {
    const Drawer drawer = find_drawer(item->kind);
    // An unknown kind is skipped and not counted, as is an item whose box map_box can't place; the
    // rest of the page is still drawn.
    if (!drawer) continue;
    const auto rect = map_box(frame, item->x, item->y, item->width, item->height);
    if (!rect) continue;
    DrawContext context{state, frame, *item, parse_hex_color(item->color), *rect};
    if (drawer(context) == DrawOutcome::Drawn) ++state.drawn;
  }
  // Appended once for all items; a page where nothing wrote content gets no addition.
  if (!frame.content.empty()) append_page_content(state.document, frame.page, std::move(frame.content));
}

}  // namespace

Drawer find_drawer(std::string_view kind) {
  // The keys view string literals, which live as long as the program, so the static map may hold
  // string_views. The match is exact, including case.
  static const std::map<std::string_view, Drawer> kDrawers = {
      {"note", draw_note},           {"date", draw_date},           {"textfield", draw_textfield},
      {"rect", draw_rect},           {"ellipse", draw_ellipse},     {"ink", draw_ink},
      {"highlight", draw_highlight}, {"underline", draw_underline}, {"strikethrough", draw_strikethrough},
      {"cross", draw_cross},         {"checkmark", draw_checkmark}, {"checkbox", draw_checkbox},
      {"stamp", draw_stamp},         {"image", draw_picture},       {"signature", draw_picture},
      {"text", draw_text},           {"redact", draw_redact},
  };
  const auto found = kDrawers.find(kind);
  return found == kDrawers.end() ? nullptr : found->second;
}

float number_or(const std::optional<float>& value, float fallback) {
  // A stored NaN or infinity counts as missing, so it can't get into the drawers' sums.
  return value && std::isfinite(*value) ? *value : fallback;
}

UprightBox seen_box(const DrawContext& context) {
  // The last argument is the item's far vertical edge in its own coordinates, before map_box: y
  // 100 and height 20 give 120.
  return upright_box(context.frame, context.rect, context.item.y + context.item.height);
}

std::uint64_t paint_annotations(rz::pdf::PdfDocument& document, const AnnotationList& annotations) {
  const std::vector<rz::pdf::PdfObject> pages = document.pages();
  // Ascending page order makes object numbers and picture names repeatable.
  std::map<std::uint32_t, std::vector<const AnnotationItem*>> groups;
  // Items of one page keep their list order. The groups hold pointers into annotations, so the
  // list must stay unchanged until painting ends.
  for (const auto& item : annotations) groups[item.page].push_back(&item);
  BurnState state(document);
  for (const auto& [number, items] : groups) {
    // Page numbers start at 1: in a three-page document 3 uses pages[2], while 0 and 4 are passed
    // over without an error.
    if (number == 0 || number > pages.size()) continue;
    paint_page(state, pages[number - 1], items);
  }
  // Runs once, after the last page, because drawers on any page can reach state.fonts through
  // their context.
  state.fonts.finish();
  return state.drawn;
}

Bytes burn_annotations(Bytes pdf, const AnnotationList& annotations) {
  // Returns the input bytes without parsing them, so with no annotations an unreadable PDF isn't
  // noticed here.
  if (annotations.empty()) return pdf;
  PdfDocument document = load_document(std::move(pdf));
  paint_annotations(document, annotations);
  return save_document_to_bytes(document);
}

Bytes burn_annotations_save(Bytes pdf, const AnnotationList& annotations,
                            const std::string& output_path) {
  // Shared ownership lets the loaded document and this function use the same bytes, and the
  // unchanged bytes can still be written out below.
  auto held = std::make_shared<Bytes>(std::move(pdf));
  std::optional<PdfDocument> document(load_held_document(held));
  if (annotations.empty() && is_sound_as_read(*document)) {
    // Nothing to draw into a document that reads exactly as its bytes say:
    // those bytes are the save, with no parsing and writing of every object.
    document.reset();
    // The file is written before the bytes may be moved into the answer; the other way round it
    // could receive an emptied buffer.
    replace_file_atomically(output_path, *held);
    // Moves only when no one else holds the bytes; otherwise a copy leaves the other holder's data
    // intact.
    return held.use_count() == 1 ? std::move(*held) : Bytes(*held);
  }
  // The list can be empty here too, when the document wasn't sound as read; it is then serialised
  // anew without painting.
  if (!annotations.empty()) paint_annotations(*document, annotations);
  // One serialisation serves both the file and the answer, so the page holds
  // exactly what was saved.
  Bytes bytes = save_document_to_bytes(*document);
  replace_file_atomically(output_path, bytes);
  return bytes;
}

std::uint64_t burn_annotations_file(const std::string& input_path, const std::string& output_path,
                                    const AnnotationList& annotations) {
  // Has no shortcut for an empty list: the document is loaded and saved even then.
  PdfDocument document = load_document(read_whole_file(input_path));
  const std::uint64_t drawn = paint_annotations(document, annotations);
  save_document_to_path(document, output_path);
  return drawn;
}

}  // namespace rz::engine
