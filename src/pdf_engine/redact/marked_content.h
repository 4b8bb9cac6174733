#pragma once
// Marked content around text taken out: the marked-content identifiers it
// touches (so the structure tree's words about them can go too) and the
// replacement texts that would give the removed words away.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pdf_engine/redact/rewritten.h"

namespace rz::engine::erase {

// The property-list names a content's marked content uses.
std::set<std::string> property_names(const std::vector<rz::pdf::ContentOperation>& ops);
void drop_unused_properties(rz::pdf::PdfObject properties, const std::set<std::string>& inlined,
                            const std::set<std::string>& used);
// A property list without its replacement texts, when it can stand inline
// in content (no references in it).
std::optional<rz::pdf::PdfObject> without_replacement_texts(const rz::pdf::PdfObject& properties);

// The marked-content sequences open while one content is walked, by their
// opening operator's index in `out.ops`.
class MarkedContent {
 public:
  // `mcids` gathers the identifiers touched; none are gathered without it
  // (they only count in the page's own content).
  MarkedContent(Rewritten& out, const rz::pdf::PdfObject& resources, std::set<std::int64_t>* mcids)
      : out_(out), resources_(resources), mcids_(mcids) {}

  void open() { marked_.push_back(out_.ops.size()); }
  void close() {
    if (!marked_.empty()) marked_.pop_back();
  }
  // Notes the marked-content identifiers of the sequences open here.
  void touch();
  // Something shown in the open sequences was taken out.
  void hide_text();

 private:
  Rewritten& out_;
  const rz::pdf::PdfObject& resources_;
  std::set<std::int64_t>* mcids_;
  std::vector<std::size_t> marked_;
};

}  // namespace rz::engine::erase
