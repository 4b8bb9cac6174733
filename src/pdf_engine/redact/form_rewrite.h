#pragma once
// The XObjects a walk of content meets under the box: images painted over
// (inline ones become XObjects), forms walked and copied when changed, and
// whatever lies wholly under a redaction dropped unread. Copies get fresh
// names in the content's resources, so other pages and uses keep theirs.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_engine/core/text_encoding.h"
#include "pdf_engine/pdf/pdf_document.h"
#include "pdf_engine/redact/rewritten.h"
#include "pdf_engine/redact/text_extent.h"

namespace rz::engine::erase {

// The XObject names a content draws.
std::set<std::string> drawn_names(const std::vector<rz::pdf::ContentOperation>& ops);
// Registers the copies in an XObject dictionary (owned by the caller) and
// drops the entries of the originals the content no longer draws, so they do
// not stay in the file through it.
void register_replacements(rz::pdf::PdfObject xobjects, const std::vector<Replacement>& replaced,
                           const std::set<std::string>& still_drawn);
// Content read and written again; what fails is Unreadable.
std::vector<rz::pdf::ContentOperation> parse_content(std::string_view data);
std::string encode_content(const std::vector<rz::pdf::ContentOperation>& ops);

class FormRewriter {
 public:
  // Walks a form's content drawn with `resources` under `ctm`, at `depth`,
  // starting from the text state of the place that draws it.
  using Walk = std::function<Rewritten(const std::vector<rz::pdf::ContentOperation>& ops,
                                       const rz::pdf::PdfObject& resources, const Matrix& ctm, int depth,
                                       const TextState& text)>;

  FormRewriter(rz::pdf::PdfDocument& document, const TextReach& reach, Rgb paint, Walk walk)
      : document_(document), reach_(reach), paint_(paint), walk_(std::move(walk)) {}

  // The Do in its new form; nothing when what it drew is dropped.
  std::optional<rz::pdf::ContentOperation> draw_xobject(const rz::pdf::ContentOperation& op,
                                                        const rz::pdf::PdfObject& resources,
                                                        const GraphicsState& g, int depth, Rewritten& out,
                                                        std::set<std::string>& taken);
  // An inline image under the box becomes a painted image XObject drawn in its place.
  rz::pdf::ContentOperation redact_inline_image(const rz::pdf::ContentOperation& op,
                                                const rz::pdf::PdfObject& resources, const Matrix& ctm,
                                                Rewritten& out, std::set<std::string>& taken);

  // The structure parents of the XObjects taken out or changed by a redaction.
  const std::set<std::int64_t>& struct_parents() const { return struct_parents_; }

 private:
  std::string fresh_name(const rz::pdf::PdfObject& resources, std::set<std::string>& taken);
  void note_struct_parent(const rz::pdf::PdfObject& dict);
  // A changed copy of a form the box reaches into, or nothing.
  std::optional<rz::pdf::PdfObject> rewrite_form(const rz::pdf::PdfObject& form,
                                                 const rz::pdf::PdfObject& parent_resources,
                                                 const GraphicsState& g, int depth);

  rz::pdf::PdfDocument& document_;
  const TextReach& reach_;
  Rgb paint_;
  Walk walk_;
  std::uint32_t name_counter_ = 0;
  std::uint32_t forms_walked_ = 0;
  std::set<std::int64_t> struct_parents_;
};

}  // namespace rz::engine::erase
