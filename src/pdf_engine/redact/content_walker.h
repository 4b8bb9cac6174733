#pragma once
// One walk of content (the page's, a form's or marks not yet on the page)
// that takes out what reaches into a box: it follows the graphics and text
// state, hands shown strings to the string eraser and XObjects to the form
// rewriter, and keeps track of the marked content around them.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pdf_engine/core/mapped_rect.h"
#include "pdf_engine/core/text_encoding.h"
#include "pdf_engine/pdf/pdf_document.h"
#include "pdf_engine/redact/form_rewrite.h"
#include "pdf_engine/redact/rewritten.h"
#include "pdf_engine/redact/text_extent.h"

namespace rz::engine::erase {

class ContentWalker {
 public:
  ContentWalker(rz::pdf::PdfDocument& document, const MappedRect& box, bool redact, Rgb paint);
  ContentWalker(const ContentWalker&) = delete;
  ContentWalker& operator=(const ContentWalker&) = delete;

  // Walks one content (page, form or pending marks) drawn with `resources`
  // under `ctm`.
  Rewritten run(const std::vector<rz::pdf::ContentOperation>& ops, const rz::pdf::PdfObject& resources,
                const Matrix& ctm, int depth, const TextState& text = {});

  // While walking the page's own content (marked-content identifiers count there).
  void set_in_page_content(bool value) { in_page_content_ = value; }
  // What the structure tree says about the content taken out.
  const std::set<std::int64_t>& page_mcids() const { return page_mcids_; }
  const std::set<std::int64_t>& struct_parents() const { return forms_.struct_parents(); }

 private:
  const FontMetrics* font(const rz::pdf::PdfObject& resources, const std::string& name);

  TextReach reach_;
  FormRewriter forms_;
  std::map<rz::pdf::PdfObjectId, std::unique_ptr<FontMetrics>> fonts_by_id_;
  std::vector<std::unique_ptr<FontMetrics>> direct_fonts_;
  bool in_page_content_ = false;
  std::set<std::int64_t> page_mcids_;
};

}  // namespace rz::engine::erase
