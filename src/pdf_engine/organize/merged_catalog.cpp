#include "pdf_engine/organize/merged_catalog.h"

#include "pdf_engine/organize/page_labels.h"
#include "pdf_engine/organize/removed_pages.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfDocument;
using rz::pdf::PdfObject;

// Copies a value of `input` into `output`, with everything it refers to.
// References to pages already copied lead to their copies.
PdfObject carry(PdfDocument& output, PdfDocument& input, const PdfObject& value) {
  const PdfObject holder = value.is_indirect() ? value : input.add_object(value.copy());
  return output.import_object(input, holder);
}

bool holds(const PdfObject& list, const PdfObject& object) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list.at(i).same_object(object)) return true;
  }
  return false;
}

void append_all(PdfObject& to, const PdfObject& from) {
  for (std::size_t i = 0; i < from.size(); ++i) to.push_back(from.at(i));
}

bool is_true(const PdfObject& value) {
  return value.is_boolean() && value.boolean_value();
}

// The annotations of the merged pages are copies of their own, made with
// their form fields: the tree's references to annotations would bring second
// copies that no page shows. Each is led to the page's annotation instead,
// found by its key in the tree.
void link_annotations(const PdfObject& tree, const std::vector<PdfObject>& pages) {
  std::map<std::int64_t, PdfObject> by_key;
  for (const PdfObject& page : pages) {
    const PdfObject annots = page.get("Annots");
    for (std::size_t i = 0; i < annots.size(); ++i) {
      const PdfObject key = annots.at(i).get("StructParent");
      if (key.is_integer()) by_key.emplace(key.integer_value(), annots.at(i));
    }
  }
  if (by_key.empty()) return;
  for (const auto& [key, element] : number_tree_entries(tree.get("ParentTree"))) {
    const auto found = by_key.find(key);
    if (found == by_key.end() || !element.is_dictionary()) continue;
    const auto relink = [&, key = key](PdfObject reference) {  // clang 14 cannot capture a structured binding
      const PdfObject target = reference.get("Obj").get("StructParent");
      if (target.is_integer() && target.integer_value() == key) reference.set("Obj", found->second);
    };
    const PdfObject kids = element.get("K");
    if (kids.is_array()) {
      for (std::size_t i = 0; i < kids.size(); ++i) relink(kids.at(i));
    } else {
      relink(kids);
    }
  }
}

}  // namespace

void MergedCatalog::add(PdfDocument& input, std::size_t first_page, std::size_t page_count,
                        std::size_t input_number) {
  const PdfObject catalog = input.catalog();
  optional_content(input, catalog.get("OCProperties"));
  named_destinations(input, input_number);
  page_labels(input, catalog.get("PageLabels"), first_page, page_count);
  if (is_true(catalog.get("AcroForm").get("NeedAppearances"))) need_appearances_ = true;
}

void MergedCatalog::keep_document_entries(PdfDocument& input, const std::vector<PdfObject>& pages) {
  const PdfObject catalog = input.catalog();
  for (const std::string& key : catalog.keys()) {
    // The page tree and the outline are the merge's own; the rest of these
    // are joined from every input.
    if (key == "Type" || key == "Pages" || key == "Outlines" || key == "OCProperties" || key == "PageLabels" ||
        key == "Dests") {
      continue;
    }
    const PdfObject value = catalog.get(key);
    if (value.is_null()) continue;
    if (key == "AcroForm" || key == "Names") {
      if (!value.is_dictionary()) continue;
      // Fields come with the pages, destinations are joined: only the rest.
      PdfObject rest = value.copy();
      rest.remove(key == "AcroForm" ? "Fields" : "Dests");
      if (key == "AcroForm") rest.remove("NeedAppearances");
      (key == "AcroForm" ? kept_form_ : kept_names_) = bring(input, rest);
      continue;
    }
    kept_.emplace_back(key, bring(input, value));
    if (key == "StructTreeRoot") link_annotations(kept_.back().second, pages);
  }
}

PdfObject MergedCatalog::bring(PdfDocument& input, const PdfObject& value) {
  const PdfObject copy = carry(output_, input, value);
  return value.is_indirect() ? copy : copy.copy();
}

void MergedCatalog::write() {
  PdfObject catalog = output_.catalog();
  for (const auto& [key, value] : kept_) catalog.set(key, value);
  if (ocgs_.size() > 0) {
    PdfObject config = PdfObject::dictionary();
    config.set("BaseState", PdfObject::name("ON"));
    config.set("OFF", off_);
    if (order_.size() > 0) config.set("Order", order_);
    if (rb_groups_.size() > 0) config.set("RBGroups", rb_groups_);
    if (locked_.size() > 0) config.set("Locked", locked_);
    if (usage_.size() > 0) config.set("AS", usage_);
    PdfObject properties = PdfObject::dictionary();
    properties.set("OCGs", ocgs_);
    properties.set("D", config);
    catalog.set("OCProperties", properties);
  }
  write_names();
  if (any_labels_) {
    PdfObject nums = PdfObject::array();
    for (const auto& [key, label] : labels_) {
      nums.push_back(PdfObject::integer(key));
      nums.push_back(label);
    }
    PdfObject tree = PdfObject::dictionary();
    tree.set("Nums", nums);
    catalog.set("PageLabels", tree);
  }
  write_form();
}

// The last input's form settings around the fields of every input, with the
// resources their appearances were given when they were copied.
void MergedCatalog::write_form() {
  PdfObject catalog = output_.catalog();
  PdfObject form = catalog.get("AcroForm");
  if (kept_form_.is_dictionary()) {
    PdfObject joined = kept_form_;
    const PdfObject fields = form.get("Fields");
    joined.set("Fields", fields.is_array() ? fields : PdfObject::array());
    if (form.get("DR").is_dictionary()) joined.set("DR", form.get("DR"));
    catalog.set("AcroForm", joined);
    form = joined;
  }
  if (need_appearances_ && form.is_dictionary()) form.set("NeedAppearances", PdfObject::boolean(true));
}

void MergedCatalog::write_names() {
  PdfObject names = kept_names_.is_dictionary() ? kept_names_ : PdfObject::dictionary();
  if (!destinations_.empty()) {
    PdfObject list = PdfObject::array();
    for (const auto& [name, destination] : destinations_) {
      list.push_back(PdfObject::string(name));
      list.push_back(destination);
    }
    PdfObject tree = PdfObject::dictionary();
    tree.set("Names", list);
    names.set("Dests", tree);
  }
  if (!names.keys().empty()) output_.catalog().set("Names", names);
}

// Groups that were off stay off: the merged default configuration starts
// from ON and lists every group that was off in its own document.
void MergedCatalog::optional_content(PdfDocument& input, const PdfObject& properties) {
  if (!properties.is_dictionary() || !properties.get("OCGs").is_array()) return;
  const PdfObject copy = carry(output_, input, properties);
  const PdfObject config = copy.get("D");
  const bool base_off = config.get("BaseState").is_name("OFF");
  const PdfObject on = config.get("ON"), off = config.get("OFF");
  const PdfObject groups = copy.get("OCGs");
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const PdfObject group = groups.at(i);
    if (!group.is_dictionary()) continue;
    ocgs_.push_back(group);
    if (holds(off, group) || (base_off && !holds(on, group))) off_.push_back(group);
  }
  append_all(order_, config.get("Order"));
  append_all(rb_groups_, config.get("RBGroups"));
  append_all(locked_, config.get("Locked"));
  append_all(usage_, config.get("AS"));
}

// A name another input already uses gets the input's number after it.
void MergedCatalog::named_destinations(PdfDocument& input, std::size_t input_number) {
  for (const auto& [name, destination] : explicit_named_destinations(input)) {
    std::string unique = name;
    for (int n = 0; destinations_.count(unique); ++n) {
      unique = name + "-" + std::to_string(input_number) + (n ? "-" + std::to_string(n) : "");
    }
    destinations_.emplace(unique, carry(output_, input, destination));
  }
}

// The input's labels, moved to where its pages now start. An input without
// labels of its own numbers its pages from 1, as it did on its own.
void MergedCatalog::page_labels(PdfDocument& input, const PdfObject& tree, std::size_t first_page,
                                std::size_t page_count) {
  if (page_count == 0) return;
  const auto entries = number_tree_entries(tree);
  const auto first = static_cast<std::int64_t>(first_page);
  PdfObject decimal = PdfObject::dictionary();
  decimal.set("S", PdfObject::name("D"));
  bool has_start = false;
  std::vector<std::pair<std::int64_t, PdfObject>> shifted;
  for (const auto& [key, label] : entries) {
    if (key < 0 || key >= static_cast<std::int64_t>(page_count) || !label.is_dictionary()) continue;
    has_start = has_start || key == 0;
    shifted.emplace_back(first + key, label.is_indirect() ? carry(output_, input, label) : label.copy());
  }
  if (!shifted.empty()) any_labels_ = true;
  if (!has_start) labels_[first] = decimal;
  for (auto& [key, label] : shifted) labels_[key] = label;
}

}  // namespace rz::engine
