#include "pdf_engine/organize/page_labels.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;
using rz::pdf::PdfObjectId;

constexpr int kMaxTreeDepth = 64;

// Numbering runs on from a range's start page by page; a start near the top
// of the integer range would overflow on the way.
constexpr std::int64_t kMaxStart = std::numeric_limits<std::int64_t>::max() / 4;

void collect_entries(const PdfObject& node, int depth, std::set<PdfObjectId>& seen,
                     std::vector<std::pair<std::int64_t, PdfObject>>& out) {
  if (depth > kMaxTreeDepth || !node.is_dictionary()) return;
  if (node.is_indirect() && !seen.insert(node.id()).second) return;
  const PdfObject nums = node.get("Nums");
  for (std::size_t i = 0; i + 1 < nums.size(); i += 2) {
    if (nums.at(i).is_integer()) out.emplace_back(nums.at(i).integer_value(), nums.at(i + 1));
  }
  const PdfObject kids = node.get("Kids");
  for (std::size_t i = 0; i < kids.size(); ++i) collect_entries(kids.at(i), depth + 1, seen, out);
}

}  // namespace

std::vector<std::pair<std::int64_t, PdfObject>> number_tree_entries(const PdfObject& root) {
  std::vector<std::pair<std::int64_t, PdfObject>> entries;
  std::set<PdfObjectId> seen;
  collect_entries(root, 0, seen, entries);
  return entries;
}

std::vector<std::optional<std::size_t>> origins_of_page_numbers(const std::vector<std::uint32_t>& numbers) {
  std::vector<std::optional<std::size_t>> origins;
  origins.reserve(numbers.size());
  for (const std::uint32_t number : numbers) origins.emplace_back(static_cast<std::size_t>(number) - 1);
  return origins;
}

std::vector<std::optional<std::size_t>> origins_with_inserted_pages(std::size_t size, std::size_t at, std::size_t count) {
  std::vector<std::optional<std::size_t>> origins;
  origins.reserve(size + count);
  for (std::size_t i = 0; i < size; ++i) origins.emplace_back(i);
  origins.insert(origins.begin() + static_cast<std::ptrdiff_t>(std::min(at, size)), count, std::nullopt);
  return origins;
}

PageLabelRanges::PageLabelRanges(const rz::pdf::PdfDocument& document) {
  const PdfObject tree = document.catalog().get("PageLabels");
  if (!tree.is_dictionary()) return;
  const std::size_t count = document.page_count();
  std::map<std::int64_t, PdfObject> by_start;
  for (const auto& [key, label] : number_tree_entries(tree)) {
    if (key < 0 || static_cast<std::uint64_t>(key) >= count || !label.is_dictionary()) continue;
    by_start.emplace(key, label);
  }
  if (by_start.empty()) return;
  // Pages before the first range are numbered as merging numbers a document
  // without labels: from 1.
  if (by_start.begin()->first != 0) {
    PdfObject decimal = PdfObject::dictionary();
    decimal.set("S", PdfObject::name("D"));
    by_start.emplace(0, decimal);
  }
  std::vector<std::int64_t> keys;
  for (const auto& [key, label] : by_start) {
    PdfObject style = label.copy();
    const PdfObject start = style.get("St");
    starts_.push_back(start.is_integer() ? std::clamp<std::int64_t>(start.integer_value(), 1, kMaxStart) : 1);
    style.remove("St");
    styles_.push_back(style);
    keys.push_back(key);
  }
  range_of_page_.resize(count);
  std::size_t range = 0;
  for (std::size_t page = 0; page < count; ++page) {
    while (range + 1 < keys.size() && static_cast<std::uint64_t>(keys[range + 1]) <= page) ++range;
    range_of_page_[page] = range;
  }
}

void PageLabelRanges::write(rz::pdf::PdfDocument& document,
                            const std::vector<std::optional<std::size_t>>& origins) const {
  PdfObject catalog = document.catalog();
  if (styles_.empty() || origins.empty() || !catalog.is_dictionary()) return;
  const auto known = [&](std::size_t j) { return origins[j] && *origins[j] < range_of_page_.size(); };

  // A page that was not there joins the range of the page before it; at the
  // front, the range of the first page that was.
  std::vector<std::size_t> range(origins.size(), 0);
  std::optional<std::size_t> previous;
  for (std::size_t j = 0; j < origins.size(); ++j) {
    if (known(j)) {
      previous = range_of_page_[*origins[j]];
    } else if (!previous) {
      for (std::size_t k = j + 1; k < origins.size(); ++k) {
        if (known(k)) {
          previous = range_of_page_[*origins[k]];
          break;
        }
      }
      if (!previous) previous = 0;
    }
    range[j] = *previous;
  }

  // Only the ranges these pages use are counted: a split writes one small
  // list after another from the same ranges, and must not pay for them all.
  std::unordered_map<std::size_t, std::int64_t> next;
  PdfObject nums = PdfObject::array();
  std::int64_t last = 0;
  for (std::size_t j = 0; j < origins.size(); ++j) {
    const std::int64_t number = next.try_emplace(range[j], starts_[range[j]]).first->second++;
    if (j == 0 || range[j] != range[j - 1] || number != last + 1) {
      PdfObject label = styles_[range[j]].copy();
      if (number != 1) label.set("St", PdfObject::integer(number));
      nums.push_back(PdfObject::integer(static_cast<std::int64_t>(j)));
      nums.push_back(label);
    }
    last = number;
  }
  PdfObject tree = PdfObject::dictionary();
  tree.set("Nums", nums);
  catalog.set("PageLabels", tree);
}

}  // namespace rz::engine
