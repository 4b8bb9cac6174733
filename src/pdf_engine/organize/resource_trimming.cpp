#include "pdf_engine/organize/resource_trimming.h"

#include <set>
#include <string>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/pdf/content_stream.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;
using rz::pdf::PdfObjectId;
using IdSet = std::set<PdfObjectId>;

// The Resources dictionary a page uses (its own or inherited), not copied.
PdfObject resources_of(const PdfObject& page) {
  IdSet seen;
  for (PdfObject node = page; node.is_dictionary(); node = node.get("Parent")) {
    if (node.is_indirect() && !seen.insert(node.id()).second) break;
    const PdfObject resources = node.get("Resources");
    if (resources.is_dictionary()) return resources;
  }
  return {};
}

// Which remaining pages may name, in their resources, fonts and images only
// removed pages drew, so that their resources need trimming.
//
// A page whose Resources (or its Font or XObject dictionary) is the very
// dictionary a removed page used may: shared dictionaries list what every
// page draws. When few pages stay (an extract), every page that names
// anything a removed page named is trimmed too; when many stay, reading all
// their content for a few objects would cost more than it saves.
//
// What the removed pages use is `leaving`, less `staying` when `leaving`
// counts the kept pages as well.
class SharedResources {
 public:
  SharedResources(const ResourceUse& leaving, const ResourceUse* staying, std::size_t kept_count,
                  std::size_t removed_count)
      : leaving_(leaving), staying_(staying), thorough_(kept_count <= removed_count) {}

  bool needs_trimming(const PdfObject& page) const {
    const PdfObject resources = resources_of(page);
    if (!resources.is_dictionary()) return false;
    if (removed_dictionary(resources)) return true;
    for (const char* category : {"Font", "XObject"}) {
      const PdfObject entries = resources.get(category);
      if (removed_dictionary(entries)) return true;
      if (!thorough_ || !entries.is_dictionary()) continue;
      for (const auto& key : entries.keys()) {
        const PdfObject value = entries.get(key);
        if (leaving_.named_by(value) > (staying_ ? staying_->named_by(value) : 0)) return true;
      }
    }
    return false;
  }

 private:
  bool removed_dictionary(const PdfObject& object) const {
    return leaving_.dictionary_users(object) > (staying_ ? staying_->dictionary_users(object) : 0);
  }

  const ResourceUse& leaving_;
  const ResourceUse* staying_;
  bool thorough_;
};

// The names a content draws with (Do) and writes in (Tf), with those of the
// forms it draws that use its resources (they have none of their own).
struct DrawnNames {
  std::set<std::string> xobjects;
  std::set<std::string> fonts;
};

bool collect_names(const std::string& content, const PdfObject& resources, DrawnNames& names, IdSet& forms,
                   int depth) {
  if (depth > 16) return false;
  std::vector<rz::pdf::ContentOperation> operations;
  try {
    operations = rz::pdf::parse_content_stream(content);
  } catch (const EngineError&) {
    return false;
  }
  for (const auto& operation : operations) {
    if (operation.op == "Do" && !operation.operands.empty() && operation.operands.back().is_name()) {
      const std::string name = operation.operands.back().name_value();
      names.xobjects.insert(name);
      const PdfObject form = resources.get("XObject").get(name);
      if (form.is_stream() && form.get("Subtype").is_name("Form") && !form.get("Resources").is_dictionary() &&
          form.is_indirect() && forms.insert(form.id()).second) {
        if (!collect_names(form.stream_data(), resources, names, forms, depth + 1)) return false;
      }
    } else if (operation.op == "Tf" && operation.operands.size() >= 2 && operation.operands[0].is_name()) {
      names.fonts.insert(operation.operands[0].name_value());
    }
  }
  return true;
}

std::string page_content(const PdfObject& page) {
  const PdfObject contents = page.get("Contents");
  if (contents.is_stream()) return contents.stream_data();
  std::string data;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    if (!contents.at(i).is_stream()) continue;
    data += contents.at(i).stream_data();
    data += '\n';  // streams split anywhere between tokens
  }
  return data;
}

// Appearance streams without resources of their own are read (by older
// readers) with the page's: their names count as drawn.
bool collect_appearance_names(const PdfObject& page, const PdfObject& resources, DrawnNames& names,
                              IdSet& forms) {
  const PdfObject annots = page.get("Annots");
  for (std::size_t i = 0; i < annots.size(); ++i) {
    const PdfObject appearances = annots.at(i).get("AP");
    if (!appearances.is_dictionary()) continue;
    for (const char* kind : {"N", "R", "D"}) {
      const PdfObject entry = appearances.get(kind);
      std::vector<PdfObject> streams;
      if (entry.is_stream()) {
        streams.push_back(entry);
      } else if (entry.is_dictionary()) {
        for (const auto& state : entry.keys()) streams.push_back(entry.get(state));
      }
      for (const auto& stream : streams) {
        if (!stream.is_stream() || stream.get("Resources").is_dictionary()) continue;
        if (stream.is_indirect() && !forms.insert(stream.id()).second) continue;
        if (!collect_names(stream.stream_data(), resources, names, forms, 1)) return false;
      }
    }
  }
  return true;
}

void keep_only_drawn_resources(PdfObject page) {
  const PdfObject resources = resources_of(page);
  if (!resources.is_dictionary()) return;
  DrawnNames names;
  IdSet forms;
  try {
    if (!collect_names(page_content(page), resources, names, forms, 0)) return;
    if (!collect_appearance_names(page, resources, names, forms)) return;
  } catch (const EngineError&) {
    return;  // a stream that does not decode
  }
  // A Type3 font without resources of its own may draw with the page's.
  for (const auto& font : names.fonts) {
    const PdfObject value = resources.get("Font").get(font);
    if (value.get("Subtype").is_name("Type3") && !value.get("Resources").is_dictionary()) return;
  }
  PdfObject own = PdfObject::dictionary();
  for (const auto& key : resources.keys()) {
    const PdfObject value = resources.get(key);
    if ((key == "Font" || key == "XObject") && value.is_dictionary()) {
      const auto& wanted = key == "Font" ? names.fonts : names.xobjects;
      PdfObject kept = PdfObject::dictionary();
      for (const auto& name : wanted) {
        const PdfObject entry = value.get(name);
        if (!entry.is_null()) kept.set(name, entry);
      }
      own.set(key, kept);
    } else {
      own.set(key, value.is_indirect() ? value : value.copy());
    }
  }
  page.set("Resources", own);
}

}  // namespace

ResourceUse::ResourceUse(const std::vector<PdfObject>& pages) : pages_(pages.size()) {
  for (const auto& page : pages) {
    // Each page counts once for each object, however often it names it.
    IdSet dictionaries;
    IdSet named;
    const auto note = [](IdSet& set, const PdfObject& object) {
      if (object.is_indirect()) set.insert(object.id());
    };
    const PdfObject resources = resources_of(page);
    if (!resources.is_dictionary()) continue;
    note(dictionaries, resources);
    for (const char* category : {"Font", "XObject"}) {
      const PdfObject entries = resources.get(category);
      if (!entries.is_dictionary()) continue;
      note(dictionaries, entries);
      for (const auto& key : entries.keys()) note(named, entries.get(key));
    }
    for (const auto& id : dictionaries) ++dictionaries_[id];
    for (const auto& id : named) ++named_[id];
  }
}

std::size_t ResourceUse::count(const Counts& counts, const PdfObject& object) {
  if (!object.is_indirect()) return 0;
  const auto found = counts.find(object.id());
  return found == counts.end() ? 0 : found->second;
}

void trim_resources_after_removal(const std::vector<PdfObject>& removed, const std::vector<PdfObject>& kept) {
  if (removed.empty()) return;
  const ResourceUse leaving(removed);
  const SharedResources shared(leaving, nullptr, kept.size(), removed.size());
  for (const auto& page : kept) {
    if (shared.needs_trimming(page)) keep_only_drawn_resources(page);
  }
}

void trim_resources_outside(const ResourceUse& all, const std::vector<PdfObject>& kept) {
  if (kept.size() >= all.pages()) return;
  const ResourceUse staying(kept);
  const SharedResources shared(all, &staying, kept.size(), all.pages() - kept.size());
  for (const auto& page : kept) {
    if (shared.needs_trimming(page)) keep_only_drawn_resources(page);
  }
}

}  // namespace rz::engine
