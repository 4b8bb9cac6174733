#pragma once
// Shared resource dictionaries list what every page draws. When pages leave
// a document, the pages that stay must not keep naming (and so keep in the
// file) the fonts and images only the others drew.

#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pdf_engine/organize/drawn_names.h"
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

// What the contents of pages draw with, read ahead for many trimmings to
// come (the parts of a split): the bytes are read on the calling thread, the
// parsing goes on on other threads while the caller does other work.
class DrawnNamesCache {
 public:
  DrawnNamesCache() = default;
  DrawnNamesCache(const DrawnNamesCache&) = delete;
  DrawnNamesCache& operator=(const DrawnNamesCache&) = delete;
  ~DrawnNamesCache();

  // Starts reading the pages not read yet.
  void read_ahead(const std::vector<rz::pdf::PdfObject>& pages);
  // Null for a page not read ahead; waits for the page's parsing to end.
  const ContentNames* find(const rz::pdf::PdfObject& page);

 private:
  using Contents = std::vector<std::pair<rz::pdf::PdfObjectId, std::string>>;
  using Parsed = std::vector<std::pair<rz::pdf::PdfObjectId, ContentNames>>;
  void start(Contents contents);
  void settle();

  std::map<rz::pdf::PdfObjectId, ContentNames> pages_;
  std::set<rz::pdf::PdfObjectId> queued_;
  std::future<Parsed> pending_;
};

// The pages of `kept` whose resources trim_resources_outside trims.
std::vector<rz::pdf::PdfObject> pages_to_trim_outside(const ResourceUse& all,
                                                      const std::vector<rz::pdf::PdfObject>& kept);

// trim_resources_after_removal when every page of `all` but `kept` leaves:
// the same result, at the cost of reading the kept pages only (those in
// `cache` not even that).
void trim_resources_outside(const ResourceUse& all, const std::vector<rz::pdf::PdfObject>& kept,
                            DrawnNamesCache* cache = nullptr);

}  // namespace rz::engine
