#include "pdf_engine/redact/annotation_removal.h"

#include <algorithm>

#include "pdf_engine/core/page_attributes.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;

bool listed(const std::vector<PdfObject>& list, const PdfObject& object) {
  return std::any_of(list.begin(), list.end(), [&](const PdfObject& o) { return o.same_object(object); });
}

// The entries of an array without `object`; true when it was there.
bool remove_from(PdfObject array, const PdfObject& object) {
  bool found = false;
  for (std::size_t i = array.size(); i-- > 0;) {
    if (array.at(i).same_object(object)) {
      array.erase_at(i);
      found = true;
    }
  }
  return found;
}

// What an annotation or field shows or says: gone even if something else
// (a structure tree, say) still refers to the object.
void strip(PdfObject object) {
  for (const char* key : {"Contents", "RC", "AP", "V", "DV", "RV", "A", "AA", "Popup"}) object.remove(key);
}

// Takes a form field out of the field tree; a parent left without kids goes as well.
void detach_field(PdfObject field, const PdfObject& acro_form, int depth) {
  if (depth > 32) return;
  const PdfObject parent = field.get("Parent");
  if (parent.is_dictionary() && parent.get("Kids").is_array()) {
    remove_from(parent.get("Kids"), field);
    if (parent.get("Kids").size() == 0) {
      strip(parent);
      detach_field(parent, acro_form, depth + 1);
    }
    return;
  }
  if (acro_form.get("Fields").is_array()) remove_from(acro_form.get("Fields"), field);
  if (acro_form.get("CO").is_array()) remove_from(acro_form.get("CO"), field);
}

}  // namespace

std::size_t remove_annotations_in_box(rz::pdf::PdfDocument& document, rz::pdf::PdfObject& page,
                                      const Rect& box) {
  const PdfObject annots = page.get("Annots");
  if (!annots.is_array()) return 0;
  std::vector<PdfObject> removed;
  for (const auto& annotation : annots.items()) {
    PageBox r;
    if (!annotation.is_dictionary() || !read_box(annotation.get("Rect"), r)) continue;
    const Rect rect{std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
    // An annotation only touching the box's edge is beside it.
    if (quad_meets_rect(transform_rect({}, rect), box, 1e-6)) removed.push_back(annotation);
  }
  if (removed.empty()) return 0;
  // A pop-up shows its parent's text wherever it sits.
  for (const auto& annotation : annots.items()) {
    if (annotation.get("Subtype").is_name("Popup") && listed(removed, annotation.get("Parent")) &&
        !listed(removed, annotation)) {
      removed.push_back(annotation);
    }
  }
  PdfObject kept = PdfObject::array();
  for (const auto& annotation : annots.items()) {
    if (!listed(removed, annotation)) kept.push_back(annotation);
  }
  page.set("Annots", kept);

  const PdfObject acro_form = document.catalog().get("AcroForm");
  for (auto& annotation : removed) {
    strip(annotation);
    if (annotation.get("Subtype").is_name("Widget") && acro_form.is_dictionary()) {
      detach_field(annotation, acro_form, 0);
    }
  }
  return removed.size();
}

}  // namespace rz::engine
