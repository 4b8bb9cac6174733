#pragma once
// Taking shown strings out of text-showing operators: whole strings for an
// edit of a line, the words that reach into the box for a redaction, with
// the text position kept where the removed glyphs would have left it.

#include <optional>
#include <vector>

#include "pdf_engine/redact/marked_content.h"
#include "pdf_engine/redact/rewritten.h"
#include "pdf_engine/redact/text_extent.h"

namespace rz::engine::erase {

// What taking words out of a shown text did.
struct Words {
  enum class Kind { NotKnown, Unchanged, Replaced };
  Kind kind = Kind::NotKnown;
  std::vector<rz::pdf::PdfObject> elements;  // the TJ elements in its place
};

class StringEraser {
 public:
  StringEraser(const TextReach& reach, ContentState& state, MarkedContent& marked, Rewritten& out)
      : reach_(reach), state_(state), marked_(marked), out_(out) {}

  // Replaces a string shown by Tj (after `prefix`, the line moves of ' and ").
  void replace_shown(const rz::pdf::PdfObject& text, std::vector<rz::pdf::ContentOperation> prefix,
                     const rz::pdf::ContentOperation& original);
  // The strings and gaps of a TJ array.
  rz::pdf::ContentOperation replace_array(const rz::pdf::ContentOperation& op);

 private:
  // A TJ number for a distance along the line.
  std::optional<rz::pdf::PdfObject> gap(double distance) const;
  Words erase_words(const std::vector<rz::pdf::PdfObject>& elements);
  std::optional<std::vector<rz::pdf::PdfObject>> erase_string(const rz::pdf::PdfObject& text);

  const TextReach& reach_;
  ContentState& state_;
  MarkedContent& marked_;
  Rewritten& out_;
};

}  // namespace rz::engine::erase
