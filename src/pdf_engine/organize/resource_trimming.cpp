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

bool in(const IdSet& set, const PdfObject& object) {
  return object.is_indirect() && set.count(object.id());
}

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
class SharedResources {
 public:
  SharedResources(const std::vector<PdfObject>& removed, std::size_t kept_count)
      : thorough_(kept_count <= removed.size()) {
    for (const auto& page : removed) {
      const PdfObject resources = resources_of(page);
      if (!resources.is_dictionary() || !first_time(resources)) continue;
      for (const char* category : {"Font", "XObject"}) {
        const PdfObject entries = resources.get(category);
        if (!entries.is_dictionary() || !first_time(entries)) continue;
        if (!thorough_) continue;
        for (const auto& key : entries.keys()) {
          const PdfObject value = entries.get(key);
          if (value.is_indirect()) drawn_.insert(value.id());
        }
      }
    }
  }

  bool needs_trimming(const PdfObject& page) const {
    const PdfObject resources = resources_of(page);
    if (!resources.is_dictionary()) return false;
    if (in(dictionaries_, resources)) return true;
    for (const char* category : {"Font", "XObject"}) {
      const PdfObject entries = resources.get(category);
      if (in(dictionaries_, entries)) return true;
      if (drawn_.empty() || !entries.is_dictionary()) continue;
      for (const auto& key : entries.keys()) {
        if (in(drawn_, entries.get(key))) return true;
      }
    }
    return false;
  }

 private:
  bool first_time(const PdfObject& dictionary) {
    return !dictionary.is_indirect() || dictionaries_.insert(dictionary.id()).second;
  }

  bool thorough_;
  IdSet dictionaries_;  // resource, font and image dictionaries of removed pages
  IdSet drawn_;         // what they name (only when few pages stay)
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

void trim_resources_after_removal(const std::vector<PdfObject>& removed, const std::vector<PdfObject>& kept) {
  if (removed.empty()) return;
  const SharedResources shared(removed, kept.size());
  for (const auto& page : kept) {
    if (shared.needs_trimming(page)) keep_only_drawn_resources(page);
  }
}

}  // namespace rz::engine
