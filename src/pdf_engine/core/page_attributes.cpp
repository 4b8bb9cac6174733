#include "pdf_engine/core/page_attributes.h"

#include <functional>
#include <set>

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;
using rz::pdf::PdfObjectId;

// Walks from `page` up the Parent chain until `accept` takes a node's value for
// `key`. Stops at a node that is not a dictionary, a Parent that is not a
// reference, or a node seen before (a loop).
bool walk_up(const PdfObject& page, const char* key, const std::function<bool(const PdfObject&)>& accept) {
  std::set<PdfObjectId> seen;
  PdfObject node = page;
  for (;;) {
    if (!node.is_dictionary()) return false;
    if (node.is_indirect() && !seen.insert(node.id()).second) return false;
    if (node.has(key) && accept(node.get(key))) return true;
    const PdfObject parent = node.get("Parent");
    if (!parent.is_indirect()) return false;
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

PageBox page_media_box(const PdfObject& page) {
  PageBox box{0, 0, 612, 792};
  walk_up(page, "MediaBox", [&](const PdfObject& value) { return read_box(value, box); });
  return box;
}

PageBox page_crop_box(const PdfObject& page) {
  PageBox box;
  if (walk_up(page, "CropBox", [&](const PdfObject& value) { return read_box(value, box); })) return box;
  return page_media_box(page);
}

int page_rotation(const PdfObject& page) {
  int rotation = 0;
  walk_up(page, "Rotate", [&](const PdfObject& value) {
    // A reference to an integer does not count: only a value held in the node.
    if (!value.is_integer() || value.is_indirect()) return false;
    const auto v = value.integer_value() % 360;
    rotation = static_cast<int>(v < 0 ? v + 360 : v);
    return true;
  });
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
      if (page.has(key)) continue;
      const PdfObject parent = page.get("Parent");
      if (!parent.is_indirect()) continue;
      walk_up(parent, key, [&](const PdfObject& value) {
        // As stored: a reference stays the same reference, a direct value is copied.
        page.set(key, value.is_indirect() ? value : value.copy());
        return true;
      });
    }
  }
}

}  // namespace rz::engine
