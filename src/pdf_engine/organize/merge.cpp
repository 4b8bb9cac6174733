#include "pdf_engine/organize/merge.h"

#include <filesystem>
#include <map>
#include <set>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/organize/flat_outline.h"
#include "pdf_engine/organize/page_labels.h"
#include "pdf_engine/organize/removed_pages.h"
#include "pdf_engine/pdf/page_helpers.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;
using rz::pdf::PdfObjectId;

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

// What the merged catalog carries over from the inputs besides their pages:
// optional content with each group's on/off state, named destinations, page
// labels and the form's need for appearances (the fields themselves come with
// the widgets of the pages).
class CatalogParts {
 public:
  explicit CatalogParts(PdfDocument& output) : output_(output) {}

  // Call once the input's pages (and their annotations) are in the output;
  // `first_page` is the index of its first page there.
  void add(PdfDocument& input, std::size_t first_page, std::size_t page_count, std::size_t input_number) {
    const PdfObject catalog = input.catalog();
    optional_content(input, catalog.get("OCProperties"));
    named_destinations(input, input_number);
    page_labels(input, catalog.get("PageLabels"), first_page, page_count);
    const PdfObject form = catalog.get("AcroForm");
    if (form.get("NeedAppearances").is_boolean() && form.get("NeedAppearances").boolean_value()) {
      need_appearances_ = true;
    }
  }

  void write() {
    PdfObject catalog = output_.catalog();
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
    if (!destinations_.empty()) {
      PdfObject names = PdfObject::array();
      for (const auto& [name, destination] : destinations_) {
        names.push_back(PdfObject::string(name));
        names.push_back(destination);
      }
      PdfObject tree = PdfObject::dictionary();
      tree.set("Names", names);
      PdfObject dictionary = PdfObject::dictionary();
      dictionary.set("Dests", tree);
      catalog.set("Names", dictionary);
    }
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
    PdfObject form = catalog.get("AcroForm");
    if (need_appearances_ && form.is_dictionary()) form.set("NeedAppearances", PdfObject::boolean(true));
  }

 private:
  // Groups that were off stay off: the merged default configuration starts
  // from ON and lists every group that was off in its own document.
  void optional_content(PdfDocument& input, const PdfObject& properties) {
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
  void named_destinations(PdfDocument& input, std::size_t input_number) {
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
  void page_labels(PdfDocument& input, const PdfObject& tree, std::size_t first_page, std::size_t page_count) {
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

  PdfDocument& output_;
  PdfObject ocgs_ = PdfObject::array();
  PdfObject off_ = PdfObject::array();
  PdfObject order_ = PdfObject::array();
  PdfObject rb_groups_ = PdfObject::array();
  PdfObject locked_ = PdfObject::array();
  PdfObject usage_ = PdfObject::array();
  std::map<std::string, PdfObject> destinations_;  // a name tree lists its keys in byte order
  std::map<std::int64_t, PdfObject> labels_;
  bool any_labels_ = false;
  bool need_appearances_ = false;
};

// Brings the input's pages into the output, annotations after all of them:
// the copier turns a reference to a page it has not copied yet into null,
// which would break every link to a later page. Form fields join the
// output's form, renamed where an earlier input took the name.
std::vector<PdfObject> import_pages(PdfDocument& output, PdfDocument& input, const std::vector<PdfObject>& pages) {
  std::vector<PdfObject> annotations;
  annotations.reserve(pages.size());
  for (auto page : pages) {
    annotations.push_back(page.get("Annots"));
    page.remove("Annots");
  }
  std::vector<PdfObject> copies;
  copies.reserve(pages.size());
  for (const auto& page : pages) copies.push_back(output.import_object(input, page));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (annotations[i].is_null()) continue;
    PdfObject original = pages[i];
    original.set("Annots", annotations[i]);
    try {
      rz::pdf::import_page_annotations(output, copies[i], input, original);
    } catch (const EngineError&) {
      // Annotations the form helper cannot place come over as they are.
      copies[i].set("Annots", carry(output, input, annotations[i]));
    }
  }
  return copies;
}

}  // namespace

std::string merge_input_title(const std::string& path, std::uint32_t fallback_number) {
  const std::filesystem::path p(path);
  const std::string name = p.filename().string();
  if (name.empty() || name == "." || name == "..") return "Document " + std::to_string(fallback_number);
  return p.stem().string();
}

std::uint32_t merge_documents(const std::vector<std::string>& input_paths, const std::string& output_path) {
  if (input_paths.empty()) throw EngineError::invalid("At least one PDF is required to merge");

  PdfDocument output = PdfDocument::create("1.5");
  CatalogParts parts(output);
  std::vector<PdfObject> pages;
  std::vector<OutlineEntry> outline;
  bool any_page_tree = false;
  for (std::size_t n = 0; n < input_paths.size(); ++n) {
    const std::string& path = input_paths[n];
    PdfDocument input = load_document_file(path);
    any_page_tree = any_page_tree || input.pages_root().is_dictionary();
    output.raise_version(input.version());
    // Pages go under a new parent: what they inherited must travel with them.
    copy_inherited_page_attributes(input);
    const auto input_pages = input.pages();
    // Links by name would look their names up among every input's.
    make_link_destinations_explicit(input, input_pages);
    const std::size_t first = pages.size();
    for (auto& copy : import_pages(output, input, input_pages)) pages.push_back(std::move(copy));
    parts.add(input, first, input_pages.size(), n + 1);
    if (!input_pages.empty()) {
      outline.push_back({merge_input_title(path, static_cast<std::uint32_t>(outline.size() + 1)), pages[first]});
    }
  }
  if (!any_page_tree) throw EngineError::invalid("Missing Pages root in source PDFs");

  output.set_page_list(pages);
  parts.write();
  set_flat_outline(output, outline);
  save_document_to_path(output, output_path);
  return static_cast<std::uint32_t>(pages.size());
}

}  // namespace rz::engine
