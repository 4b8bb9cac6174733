#include "pdf_engine/redact/text_erase.h"

#include <algorithm>
#include <set>
#include <vector>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/core/page_content.h"
#include "pdf_engine/redact/annotation_removal.h"
#include "pdf_engine/redact/content_walker.h"
#include "pdf_engine/redact/form_rewrite.h"
#include "pdf_engine/redact/marked_content.h"
#include "pdf_engine/redact/structure_text.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfDocument;
using rz::pdf::PdfObject;
using namespace erase;

// The page's content streams decoded and joined, a line break between two
// (a stream may end in the middle of a token's surroundings, never inside one).
std::string page_content_text(const PdfObject& page) {
  const PdfObject contents = page.get("Contents");
  std::vector<PdfObject> streams;
  if (contents.is_stream()) streams.push_back(contents);
  if (contents.is_array()) {
    for (const auto& item : contents.items()) {
      if (item.is_stream())
        streams.push_back(item);
      else if (!item.is_null())
        throw Unreadable{"the page's content list holds something that is not a stream"};
    }
  }
  std::string text;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (i > 0) text += '\n';
    try {
      text += streams[i].stream_data();
    } catch (const EngineError& e) {
      throw Unreadable{"the page content cannot be decoded (" + e.message() + ")"};
    }
  }
  return text;
}

// Erases in the page's content; true when it changed. The new content goes
// into a new stream, so a stream shared with another page stays as it was.
bool erase_in_page(PdfDocument& document, PdfObject& page, std::string* pending, ContentWalker& eraser) {
  const PdfObject resources = page_resources(page);
  Rewritten in_page;
  if (page.has("Contents")) {
    eraser.set_in_page_content(true);
    in_page = eraser.run(parse_content(page_content_text(page)), resources, {}, 0);
    eraser.set_in_page_content(false);
  }
  Rewritten in_pending;
  if (pending && !pending->empty()) {
    // The marks of this burn-in start from the page's initial state: the old
    // content is wrapped in its own save and restore when they are added.
    in_pending = eraser.run(parse_content(*pending), resources, {}, 0);
  }
  if (!in_page.changed && !in_pending.changed) return false;
  const std::string page_bytes = in_page.changed ? encode_content(in_page.ops) : std::string();
  const std::string pending_bytes = in_pending.changed ? encode_content(in_pending.ops) : std::string();

  if (!in_page.replaced.empty() || !in_pending.replaced.empty()) {
    std::set<std::string> still_drawn = drawn_names(in_page.ops);
    for (const auto& name : drawn_names(in_pending.ops)) still_drawn.insert(name);
    if (!in_page.changed) still_drawn.merge(drawn_names(parse_content(page_content_text(page))));
    std::vector<Replacement> all = in_page.replaced;
    all.insert(all.end(), in_pending.replaced.begin(), in_pending.replaced.end());
    register_replacements(own_resource_category(page, "XObject"), all, still_drawn);
  }
  if (!in_page.inlined_properties.empty()) {
    // Only the page's own content names its property lists.
    drop_unused_properties(own_resource_category(page, "Properties"), in_page.inlined_properties,
                           property_names(in_page.ops));
  }
  if (in_page.changed) page.set("Contents", document.new_stream(page_bytes));
  if (in_pending.changed) *pending = pending_bytes;
  return true;
}

}  // namespace

TextEraseOutcome erase_text_in_box(PdfDocument& document, PdfObject& page, const MappedRect& box) {
  using Kind = TextEraseOutcome::Kind;
  try {
    ContentWalker eraser(document, box, false, {});
    if (erase_in_page(document, page, nullptr, eraser)) return {Kind::Erased, {}};
    return {Kind::NothingUnderBox, {}};
  } catch (const Unreadable& failure) {
    return {Kind::Unreadable, failure.what};
  } catch (const EngineError& failure) {
    return {Kind::Unreadable, failure.message()};
  }
}

void redact_content_in_box(PdfDocument& document, PdfObject& page, std::uint32_t page_number,
                           std::string& pending, const MappedRect& box, Rgb paint) {
  const std::string refused = "Cannot redact page " + std::to_string(page_number) + ": ";
  const std::string nothing_saved = ". Nothing was saved.";
  try {
    ContentWalker eraser(document, box, true, paint);
    const bool erased = erase_in_page(document, page, &pending, eraser);
    strip_structure_text(document, page, eraser.page_mcids(), eraser.struct_parents());
    const Rect area{std::min(box.llx, box.llx + box.pw), std::min(box.lly, box.lly + box.ph),
                    std::max(box.llx, box.llx + box.pw), std::max(box.lly, box.lly + box.ph)};
    if (remove_annotations_in_box(document, page, area) > 0 || erased) {
      // A thumbnail would still show the page as it was.
      page.remove("Thumb");
    }
  } catch (const Unreadable& failure) {
    throw EngineError::invalid(refused + failure.what + nothing_saved);
  } catch (const EngineError& failure) {
    if (failure.kind() != EngineError::Kind::InvalidOperation) throw;
    throw EngineError::invalid(refused + failure.message() + nothing_saved);
  }
}

}  // namespace rz::engine
