#pragma once
// What walking one content gives back, shared by the pieces of the walk.

#include <set>
#include <string>
#include <vector>

#include "pdf_engine/pdf/content_stream.h"
#include "pdf_engine/pdf/pdf_object.h"

namespace rz::engine::erase {

// Something under the box that cannot be dealt with. The text edit passes
// over it; a redaction fails with it.
struct Unreadable {
  std::string what;
};

// One XObject of a content that was replaced by a changed copy (an inline
// image has no old name; an XObject dropped whole has no new one).
struct Replacement {
  std::string old_name;
  std::string new_name;
  rz::pdf::PdfObject object;
};

struct Rewritten {
  std::vector<rz::pdf::ContentOperation> ops;
  bool changed = false;
  std::vector<Replacement> replaced;
  // Named marked-content properties written inline without their
  // replacement texts; the named entries go when nothing uses them.
  std::set<std::string> inlined_properties;
};

inline rz::pdf::ContentOperation operation(std::string op, std::vector<rz::pdf::PdfObject> operands = {}) {
  rz::pdf::ContentOperation result;
  result.op = std::move(op);
  result.operands = std::move(operands);
  return result;
}

}  // namespace rz::engine::erase
