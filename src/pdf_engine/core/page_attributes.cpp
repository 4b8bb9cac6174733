#include "pdf_engine/core/page_attributes.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <set>

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;
using rz::pdf::PdfObjectId;

// Walks from `page` up the Parent chain until `accept` takes a node's value for
// `key`. Stops at a node that is not a dictionary, a Parent that is not a
// reference, a Parent that is no node of a page tree (one without Kids, such
// as another page: a page never inherits from a page), or a node seen before
// (a loop).
bool walk_up(const PdfObject& page, const char* key, const std::function<bool(const PdfObject&)>& accept) {
  std::set<PdfObjectId> seen;
  PdfObject node = page;
  for (;;) {
    if (!node.is_dictionary()) return false;
    if (node.is_indirect() && !seen.insert(node.id()).second) return false;
    if (node.has(key) && accept(node.get(key))) return true;
    const PdfObject parent = node.get("Parent");
    if (!parent.is_indirect() || !parent.has("Kids")) return false;
    node = parent;
  }
}

float element_value(const PdfObject& element) {
  return element.is_number() ? static_cast<float>(element.number_value()) : 0.0f;
}

}  // namespace

bool read_box(const PdfObject& value, PageBox& box) {
  if (!value.is_array() || value.size() < 4) return false;
  box = {element_value(value.at(0)), element_value(value.at(1)), element_value(value.at(2)),
         element_value(value.at(3))};
  return true;
}

namespace {

// A MediaBox or CropBox that encloses nothing ([0 0 0 0], or zero width or
// height) is passed over like a malformed one: readers show the page as if
// the entry were not there.
bool read_page_box(const PdfObject& value, PageBox& box) {
  PageBox read;
  if (!read_box(value, read) || read.width() == 0 || read.height() == 0) return false;
  box = read;
  return true;
}

bool read_rotation(const PdfObject& value, int& rotation) {
  // A reference to an integer does not count: only a value held in the node.
  if (!value.is_integer() || value.is_indirect()) return false;
  const auto v = value.integer_value() % 360;
  rotation = static_cast<int>(v < 0 ? v + 360 : v);
  return true;
}

// Whether a node's value for `key` is one the lookups take.
bool valid_attribute(const char* key, const PdfObject& value) {
  const std::string_view k = key;
  if (k == "MediaBox" || k == "CropBox") {
    PageBox box;
    return read_page_box(value, box);
  }
  if (k == "Rotate") {
    int rotation = 0;
    return read_rotation(value, rotation);
  }
  return value.is_dictionary();  // Resources
}

PageBox ordered(const PageBox& b) {
  return {std::min(b.x0, b.x1), std::min(b.y0, b.y1), std::max(b.x0, b.x1), std::max(b.y0, b.y1)};
}

}  // namespace

PageBox page_media_box(const PdfObject& page) {
  PageBox box{0, 0, 612, 792};
  walk_up(page, "MediaBox", [&](const PdfObject& value) { return read_page_box(value, box); });
  return box;
}

PageBox page_crop_box(const PdfObject& page) {
  const PageBox media = page_media_box(page);
  PageBox crop;
  if (!walk_up(page, "CropBox", [&](const PdfObject& value) { return read_page_box(value, crop); })) {
    return ordered(media);
  }
  // Readers show the part of the crop box that lies on the media box, and the
  // whole media box when the two do not overlap.
  const PageBox c = ordered(crop), m = ordered(media);
  const PageBox shown{std::max(c.x0, m.x0), std::max(c.y0, m.y0), std::min(c.x1, m.x1), std::min(c.y1, m.y1)};
  if (shown.width() > 0 && shown.height() > 0) return shown;
  return m;
}

int page_rotation(const PdfObject& page) {
  int rotation = 0;
  walk_up(page, "Rotate", [&](const PdfObject& value) { return read_rotation(value, rotation); });
  return rotation;
}

PdfObject page_resources(const PdfObject& page) {
  PdfObject resources = PdfObject::dictionary();
  walk_up(page, "Resources", [&](const PdfObject& value) {
    if (!value.is_dictionary()) return false;
    resources = value.copy();
    return true;
  });
  return resources;
}

void copy_inherited_page_attributes(rz::pdf::PdfDocument& document) {
  for (auto& page : document.pages()) {
    if (!page.is_dictionary()) continue;
    for (const char* key : {"Resources", "MediaBox", "CropBox", "Rotate"}) {
      // An own value the lookups would pass over does not hide a good
      // inherited one: the page would change size once it left its parent.
      if (page.has(key) && valid_attribute(key, page.get(key))) continue;
      const PdfObject parent = page.get("Parent");
      if (!parent.is_indirect() || !parent.has("Kids")) continue;
      walk_up(parent, key, [&](const PdfObject& value) {
        if (!valid_attribute(key, value)) return false;
        // As stored: a reference stays the same reference, a direct value is copied.
        page.set(key, value.is_indirect() ? value : value.copy());
        return true;
      });
    }
  }
}

}  // namespace rz::engine
