#pragma once
// Shared resource dictionaries list what every page draws. When pages leave
// a document, the pages that stay must not keep naming (and so keep in the
// file) the fonts and images only the others drew.

#include <map>
#include <vector>

#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

// Call while `removed` still reach what they inherit. Pages of `kept` that
// used a resource dictionary of a removed page (and, when no more pages stay
// than leave, every page that names something a removed page named) get
// Resources of their own whose Font and XObject entries are only those their
// content draws. A page whose content cannot be read completely is left as
// it is.
void trim_resources_after_removal(const std::vector<rz::pdf::PdfObject>& removed,
                                  const std::vector<rz::pdf::PdfObject>& kept);

// The resource, font and image dictionaries a set of pages uses, and the
// fonts and images those name, each with the number of pages using it.
class ResourceUse {
 public:
  explicit ResourceUse(const std::vector<rz::pdf::PdfObject>& pages);

  std::size_t pages() const { return pages_; }
  std::size_t dictionary_users(const rz::pdf::PdfObject& object) const { return count(dictionaries_, object); }
  std::size_t named_by(const rz::pdf::PdfObject& object) const { return count(named_, object); }

 private:
  using Counts = std::map<rz::pdf::PdfObjectId, std::size_t>;
  static std::size_t count(const Counts& counts, const rz::pdf::PdfObject& object);

  std::size_t pages_ = 0;
  Counts dictionaries_;
  Counts named_;
};

// trim_resources_after_removal when every page of `all` but `kept` leaves:
// the same result, at the cost of reading the kept pages only.
void trim_resources_outside(const ResourceUse& all, const std::vector<rz::pdf::PdfObject>& kept);

}  // namespace rz::engine
