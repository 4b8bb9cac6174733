#pragma once
// Pages of a new document that each show one picture: the image XObject is
// named "Im" + a counter over the document and drawn by a one-line content
// stream "q <matrix> cm /ImN Do Q", on a page whose MediaBox starts at the origin.

#include <cstdint>
#include <string>
#include <vector>

#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

class PicturePages {
 public:
  explicit PicturePages(rz::pdf::PdfDocument& document) : document_(document) {}

  // Adds a page of `page_width` x `page_height` points showing `image` (an
  // indirect image XObject) through the matrix `cm_operands` ("a b c d e f").
  void add(const rz::pdf::PdfObject& image, std::int64_t page_width, std::int64_t page_height,
           const std::string& cm_operands);

  // Makes the pages added so far the document's page list, in order.
  void finish();
  std::uint32_t count() const { return static_cast<std::uint32_t>(pages_.size()); }

 private:
  rz::pdf::PdfDocument& document_;
  std::vector<rz::pdf::PdfObject> pages_;
};

// The dictionary entries of an 8-bit image XObject of `width` x `height` pixels.
rz::pdf::PdfObject image_xobject_dictionary(std::uint32_t width, std::uint32_t height,
                                            const rz::pdf::PdfObject& colour_space);

}  // namespace rz::engine
