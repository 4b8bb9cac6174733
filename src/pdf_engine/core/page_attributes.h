#pragma once
// A page's effective MediaBox, CropBox, Rotate and Resources, which it may
// inherit from its ancestors in the page tree. The lookups never fail: missing
// or malformed data gives a fixed default, and a Parent loop ends the walk.

#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

// Four values: lower-left x and y, upper-right x and y for a box in order.
struct PageBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
  bool operator==(const PageBox&) const = default;
};

// As stored (corners not reordered); default 0 0 612 792. A box with no area
// counts as malformed and is passed over.
PageBox page_media_box(const rz::pdf::PdfObject& page);
// The page as readers show it: the crop box clipped to the media box, corners
// in order; the media box (in order) when there is no crop box or the two do
// not overlap.
PageBox page_crop_box(const rz::pdf::PdfObject& page);
// 0..359; default 0. Only an integer held directly in a node counts.
int page_rotation(const rz::pdf::PdfObject& page);
// An owned direct copy of the effective Resources dictionary; default empty.
rz::pdf::PdfObject page_resources(const rz::pdf::PdfObject& page);

// Writes onto every page the Resources, MediaBox, CropBox and Rotate it
// inherits and does not hold itself, or holds in a form the lookups pass over
// (values copied as stored).
void copy_inherited_page_attributes(rz::pdf::PdfDocument& document);

// A box read from an array of at least four elements (non-numbers count 0);
// false when the value is not such an array.
bool read_box(const rz::pdf::PdfObject& value, PageBox& box);

}  // namespace rz::engine
