/*
 * Deletes pages by number while keeping the page tree's shape where possible. The selection is
 * checked first, then inherited attributes are written onto the pages, the removed pages are
 * unhooked from their parents, and the page labels are rewritten for the pages that remain. If the
 * tree contradicts its own Parent entries, it is replaced by a list of the kept pages.
 */
#include <algorithm>
#include <set>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/core/page_ranges.h"
#include "pdf_engine/organize/page_edits.h"
#include "pdf_engine/organize/page_labels.h"
#include "pdf_engine/organize/page_tree.h"
#include "pdf_engine/organize/removed_pages.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;
using rz::pdf::PdfObjectId;

// Takes `page` out of its parent's Kids and lowers the Count of every node
// above it, keeping the tree's shape. False when the tree does not hold the
// page where its Parent says.
bool take_out_of_tree(const PdfObject& page) {
  const PdfObject parent = page.get("Parent");
  PdfObject kids = parent.get("Kids");
  std::size_t index = kids.size();
  for (std::size_t i = 0; i < kids.size(); ++i) {
    // Kids are matched by object id, so a direct kid never matches.
    if (kids.at(i).is_indirect() && kids.at(i).id() == page.id()) {
      index = i;
      break;
    }
  }
  // Nothing has been changed yet for this page; the caller falls back to rebuilding.
  if (index == kids.size()) return false;
  kids.erase_at(index);
  std::set<PdfObjectId> seen;
  for (PdfObject node = parent; node.is_dictionary(); node = node.get("Parent")) {
    // A Parent chain that loops would otherwise never end and would lower the same Count
    // repeatedly.
    if (node.is_indirect() && !seen.insert(node.id()).second) break;
    const PdfObject count = node.get("Count");
    if (count.is_integer())
      node.set("Count", PdfObject::integer(std::max<std::int64_t>(0, count.integer_value() - 1)));
  }
  return true;
}

void drop_node_resources(PdfObject node) {
  std::set<PdfObjectId> seen;
  std::vector<PdfObject> work{std::move(node)};
  while (!work.empty()) {
    PdfObject current = work.back();
    work.pop_back();
    // Only Pages nodes go on, so the pages' own Resources are left alone.
    if (!current.is_dictionary() || !current.get("Type").is_name("Pages")) continue;
    if (current.is_indirect() && !seen.insert(current.id()).second) continue;
    current.remove("Resources");
    for (const auto& kid : current.get("Kids").items()) work.push_back(kid);
  }
}

std::uint32_t delete_pages(PdfDocument& document, const std::vector<std::uint32_t>& page_numbers) {
  const auto pages = document.pages();
  auto selection = filter_valid_page_numbers(page_numbers, static_cast<std::uint32_t>(pages.size()));
  std::sort(selection.begin(), selection.end());
  // Sorted and unique, the numbers can be matched in one pass, and duplicates do not distort the
  // size check: {1, 1} on a two-page document deletes one page and is not refused.
  selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
  if (selection.empty()) throw EngineError::invalid("No valid page numbers specified to delete");
  if (selection.size() >= pages.size())
    throw EngineError::invalid("Cannot delete all pages from a PDF document");

  // Read while the page indices are still the old ones; origins later maps each kept page to its
  // old index.
  const PageLabelRanges labels(document);
  std::vector<PdfObject> removed, kept;
  std::vector<std::optional<std::size_t>> origins;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Page numbers start at 1, indices at 0. Deleting {2, 4} of five pages gives origins {0, 2,
    // 4}.
    if (next < selection.size() && selection[next] == i + 1) {
      removed.push_back(pages[i]);
      ++next;
    } else {
      kept.push_back(pages[i]);
      origins.emplace_back(i);
    }
  }

  // Pages hold what they inherit, so the nodes' resources (which name what the
  // deleted pages drew too) can go.
  write_inherited_attributes_onto_pages(document);
  bool in_place = true;
  // The call stands left of && so that it runs for each removed page, even after one has failed.
  for (const auto& page : removed) in_place = take_out_of_tree(page) && in_place;
  if (in_place) {
    document.page_tree_changed();
    drop_node_resources(document.pages_root());
    forget_removed_pages(document, removed, kept);
  } else {
    // A tree that does not match its own Parent entries: rebuild it flat.
    replace_page_list(document, kept);
  }
  labels.write(document, origins);
  return static_cast<std::uint32_t>(document.page_count());
}

}  // namespace

// The output is saved only after the deletion has succeeded; a refused selection throws before
// output_path is used.
std::uint32_t delete_pages_file(const std::string& input_path, const std::string& output_path,
                                const std::vector<std::uint32_t>& page_numbers) {
  PdfDocument document = load_document_file(input_path);
  const std::uint32_t left = delete_pages(document, page_numbers);
  save_document_to_path(document, output_path);
  return left;
}

Bytes delete_pages_bytes(Bytes pdf, const std::vector<std::uint32_t>& page_numbers) {
  PdfDocument document = load_document(std::move(pdf));
  delete_pages(document, page_numbers);
  return save_document_to_bytes(document);
}

}  // namespace rz::engine
