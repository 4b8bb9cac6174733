/*
 * Clears a document of what still points at pages that left its page list. Both entry points trim
 * shared resources first, then describe the leaving pages as sets of object ids and run the same
 * passes: targets that resolve to a leaving page go first, and a walk from the trailer cuts what
 * is left. The passes share one named-destination lookup and the ids of dropped form fields, so
 * their order matters. One entry point is given the removed pages; the other takes an index of the
 * whole document and subtracts the kept pages.
 */
#include "pdf_engine/organize/removed_pages.h"

#include <string>

#include "pdf_engine/organize/outline_pruning.h"
#include "pdf_engine/organize/resource_trimming.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfDocument;
using rz::pdf::PdfObject;
using rz::pdf::PdfObjectId;
// Removes the entries of a name tree for which `drop(value)` holds.
template <class Drop>
void filter_name_tree(const PdfObject& node, int depth, ObjectIds& seen, Drop&& drop) {
  if (depth > kMaxStructureDepth || !node.is_dictionary()) return;
  // Ends loops and filters a shared node once; nodes without an id are bounded by the depth alone.
  if (node.is_indirect() && !seen.insert(node.id()).second) return;
  PdfObject names = node.get("Names");
  if (names.is_array()) {
    // Keys and values alternate. The value is erased first so that i still points at its key, and
    // i then stays put: dropping a from [a, 1, b, 2] leaves [b, 2] with b at 0.
    for (std::size_t i = 0; i + 1 < names.size();) {
      if (drop(names.at(i + 1))) {
        names.erase_at(i + 1);
        names.erase_at(i);
      } else {
        i += 2;
      }
    }
  }
  const PdfObject kids = node.get("Kids");
  for (std::size_t i = 0; i < kids.size(); ++i) filter_name_tree(kids.at(i), depth + 1, seen, drop);
}

ObjectIds annotation_ids(const std::vector<PdfObject>& pages) {
  ObjectIds ids;
  for (const auto& page : pages) {
    const PdfObject annots = page.get("Annots");
    for (std::size_t i = 0; i < annots.size(); ++i) {
      // An annotation held directly in the array has no id to compare, so it is left out.
      if (annots.at(i).is_indirect()) ids.insert(annots.at(i).id());
    }
  }
  return ids;
}

ObjectIds page_ids(const std::vector<PdfObject>& pages) {
  ObjectIds ids;
  for (const auto& page : pages) {
    if (page.is_indirect()) ids.insert(page.id());
  }
  return ids;
}

// The pages that leave: those of `pages` that are not in `kept` (when given),
// and the annotations they hold (some may stay on a kept page too).
struct Leaving {
  // The sets are only referred to, so they must outlive the passes; both callers hold them until
  // forget returns.
  const ObjectIds& pages;
  // Null when `pages` already lists just the leaving pages. Otherwise `pages` is the whole
  // document: with pages 1, 2, 3 and kept 2, pages 1 and 3 leave.
  const ObjectIds* kept;
  const ObjectIds& annotations;

  bool page(const PdfObject& object) const {
    return listed(pages, object) && !(kept && kept->count(object.id()));
  }
};

class Forgetter {
 public:
  Forgetter(PdfDocument& document, const Leaving& leaving)
      : document_(document), names_(document), leaving_(leaving) {}

  bool leads_to_removed(const PdfObject& target) const {
    return leaving_.page(destination_page_in(names_, target, 0));
  }

  // Without an index every target is judged by the callback; with one, the kept ids select the
  // items instead.
  void outline(const OutlineIndex* index) {
    prune_outline(
        document_, [&](const PdfObject& target) { return leads_to_removed(target); }, index, leaving_.kept);
  }

  void named_destinations() {
    // Destinations can sit in two places: a plain dictionary in the catalog and a name tree under
    // Names.
    PdfObject catalog = document_.catalog();
    PdfObject dests = catalog.get("Dests");
    if (dests.is_dictionary()) {
      for (const auto& key : dests.keys()) {
        if (leads_to_removed(dests.get(key))) dests.remove(key);
      }
    }
    ObjectIds seen;
    filter_name_tree(catalog.get("Names").get("Dests"), 0, seen,
                     [&](const PdfObject& value) { return leads_to_removed(value); });
  }

  void open_action() {
    PdfObject catalog = document_.catalog();
    if (leads_to_removed(catalog.get("OpenAction"))) catalog.remove("OpenAction");
  }

  // Links of the remaining pages that lead to removed pages are dropped; other
  // annotations lose such an action.
  void links(const std::vector<PdfObject>& kept) {
    for (auto page : kept) {
      const PdfObject annots = page.get("Annots");
      if (!annots.is_array()) continue;
      PdfObject remaining = PdfObject::array();
      bool changed = false;
      for (const auto& annot : annots.items()) {
        if (annot.is_dictionary() && leads_to_removed(link_target(annot))) {
          if (annot.get("Subtype").is_name("Link")) {
            changed = true;
            continue;
          }
          PdfObject kept_annot = annot;
          kept_annot.remove(annot.has("Dest") ? "Dest" : "A");
        }
        remaining.push_back(annot);
      }
      // The page gets the new array only when a link was dropped; otherwise its own Annots stays
      // as it is.
      if (changed) page.set("Annots", remaining);
    }
  }

  // Fields whose widgets were all on removed pages leave the form. (A widget
  // a remaining page shows too stays.)
  void form_fields(const std::vector<PdfObject>& kept) {
    // Must be filled before prune_fields and removed_widget run, since both spare widgets found
    // here.
    kept_annotations_ = annotation_ids(kept);
    PdfObject form = document_.catalog().get("AcroForm");
    if (!form.is_dictionary()) return;
    ObjectIds seen;
    prune_fields(form.get("Fields"), 0, seen);
    // The calculation order comes after the field tree, when dropped_fields_ also holds parent
    // fields that lost all their kids.
    PdfObject order = form.get("CO");
    for (std::size_t i = 0; i < order.size();) {
      if (removed_widget(order.at(i))) {
        order.erase_at(i);
      } else {
        ++i;
      }
    }
  }

  // Every reference to a removed page still reachable from the trailer (a
  // structure element's page, an article bead ...) is cut: a dictionary loses
  // the entry, an array holds null in its place.
  void cut_remaining_references() {
    ObjectIds visited;
    std::vector<PdfObject> work{document_.trailer()};
    std::size_t steps = 0;
    // Bounds the walk even where directly held containers, which have no id for `visited`, make up
    // the work; references beyond the limit stay.
    while (!work.empty() && ++steps < 50 * kMaxStructureItems) {
      PdfObject object = work.back();
      work.pop_back();
      PdfObject container = object.is_stream() ? object.stream_dict() : object;
      const auto follow = [&](const PdfObject& value) {
        if (value.is_indirect()) {
          if (visited.insert(value.id()).second) work.push_back(value);
        } else if (value.is_dictionary() || value.is_array()) {
          work.push_back(value);
        }
      };
      if (container.is_dictionary()) {
        for (const auto& key : container.keys()) {
          const PdfObject value = container.get(key);
          // A leaving page is cut and never queued, so the walk does not go on into it from here.
          if (leaving_.page(value)) {
            container.remove(key);
          } else {
            follow(value);
          }
        }
      } else if (container.is_array()) {
        const std::size_t size = container.size();
        for (std::size_t i = 0; i < size; ++i) {
          const PdfObject value = container.at(i);
          if (leaving_.page(value)) {
            // Null instead of erasing keeps the other elements at their positions, which matter in
            // arrays such as [page /XYZ 0 700 0].
            container.set_at(i, PdfObject::null());
          } else {
            follow(value);
          }
        }
      }
    }
  }

 private:
  // Returns whether `field` is to be taken out of its parent's list.
  bool prune_fields(PdfObject list, int depth, ObjectIds& seen) {
    if (!list.is_array() || depth > kMaxStructureDepth) return false;
    for (std::size_t i = 0; i < list.size();) {
      const PdfObject field = list.at(i);
      // The P test also catches a widget that names a leaving page but is missing from that page's
      // Annots.
      bool drop =
          removed_widget(field) || (leaving_.page(field.get("P")) && !listed(kept_annotations_, field));
      if (!drop && field.is_dictionary() && (!field.is_indirect() || seen.insert(field.id()).second)) {
        const PdfObject kids = field.get("Kids");
        if (kids.is_array() && kids.size() > 0) {
          prune_fields(kids, depth + 1, seen);
          // Only a field emptied by this pruning goes; one that came with an empty Kids array
          // skips this block and stays.
          drop = kids.size() == 0;
        }
      }
      if (drop) {
        // Remembered so that a second mention of the field, here or in the calculation order, is
        // dropped too.
        if (field.is_indirect()) dropped_fields_.insert(field.id());
        list.erase_at(i);
      } else {
        ++i;
      }
    }
    return list.size() == 0;
  }

  // A widget only removed pages showed, or a field already dropped.
  bool removed_widget(const PdfObject& object) const {
    // With an index, `annotations` covers kept pages as well, so the second test is what spares
    // their widgets. A widget shown on both a removed and a kept page is in both sets and stays.
    return listed(dropped_fields_, object) ||
           (listed(leaving_.annotations, object) && !listed(kept_annotations_, object));
  }

  PdfDocument& document_;
  NamedDestinations names_;
  const Leaving& leaving_;
  ObjectIds dropped_fields_;
  ObjectIds kept_annotations_;
};

// Everything but the resources.
void forget(PdfDocument& document, const Leaving& leaving, const std::vector<PdfObject>& kept,
            const OutlineIndex* outline = nullptr) {
  // Cutting comes last: it would turn a destination's page into null, and the earlier passes could
  // no longer tell where it led. Named destinations go after the outline, links and open action
  // that may refer to them by name.
  Forgetter forgetter(document, leaving);
  forgetter.outline(outline);
  forgetter.links(kept);
  forgetter.open_action();
  forgetter.form_fields(kept);
  forgetter.named_destinations();
  forgetter.cut_remaining_references();
}

}  // namespace

void forget_removed_pages(PdfDocument& document, const std::vector<PdfObject>& removed,
                          const std::vector<PdfObject>& kept) {
  if (removed.empty()) return;
  // Resources first, while the removed pages still reach what they inherit.
  trim_resources_after_removal(removed, kept);

  const ObjectIds removed_pages = page_ids(removed);
  const ObjectIds removed_annotations = annotation_ids(removed);
  forget(document, Leaving{removed_pages, nullptr, removed_annotations}, kept);
}

// `outline` is built from the member `pages`, which is declared before it and so is already
// filled; keep that order in the class.
PageIndex::PageIndex(const PdfDocument& document, const std::vector<PdfObject>& all)
    : pages(page_ids(all)),
      annotations(annotation_ids(all)),
      resources(all),
      outline(std::make_shared<OutlineIndex>(document, pages)) {}

// Gathers the pages of all parts into one list, so that the cache is filled by a single call
// before the first part is written.
void PageIndex::read_ahead(const std::vector<std::vector<PdfObject>>& parts) {
  std::vector<PdfObject> trimmed;
  for (const auto& kept : parts) {
    const auto more = pages_to_trim_outside(resources, kept);
    trimmed.insert(trimmed.end(), more.begin(), more.end());
  }
  drawn.read_ahead(trimmed);
}

void forget_pages_outside(PdfDocument& document, const PageIndex& index, const std::vector<PdfObject>& kept) {
  const ObjectIds kept_pages = page_ids(kept);
  // Equal counts mean no page left, as `kept` comes from the indexed pages. Ids are counted, so a
  // page listed twice counts once.
  if (kept_pages.size() >= index.pages.size()) return;
  trim_resources_outside(index.resources, kept, &index.drawn);
  forget(document, Leaving{index.pages, &kept_pages, index.annotations}, kept, index.outline.get());
}

}  // namespace rz::engine
