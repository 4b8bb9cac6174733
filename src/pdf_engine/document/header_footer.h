#pragma once
// Up to six short texts along the top and bottom edges of every page, with
// page numbers filled in.

#include <cstdint>
#include <string>
#include <string_view>

#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/document/stamp_text.h"
#include "payload/records/options.h"

namespace rz::engine {

// Stamps every page and writes the result to `output_path`; returns the page count.
std::uint32_t add_header_footer_file(const std::string& input_path, const std::string& output_path,
                                     const rz::payload::HeaderFooterOptions& options);

// Every "{page}" replaced by the page number, then every "{total}" by the total.
std::string expand_page_placeholders(std::string_view text, std::uint32_t page, std::uint32_t total);

// The content stream for page `page` of `total`. On a page shown rotated the
// texts sit along the edges the user sees as top and bottom. With `unicode`,
// a slot Helvetica cannot show is drawn from the embedded Unicode faces.
std::string header_footer_content(const rz::payload::HeaderFooterOptions& options, std::uint32_t page,
                                  std::uint32_t total, const PageBox& box, int rotation,
                                  const UnicodeStamp* unicode = nullptr);

}  // namespace rz::engine
