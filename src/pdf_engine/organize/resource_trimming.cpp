#include "pdf_engine/organize/resource_trimming.h"

#include <set>
#include <string>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/parallel.h"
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

bool collect_names(const ContentNames& content, const PdfObject& resources, DrawnNames& names, IdSet& forms,
                   int depth) {
  if (!content.readable) return false;
  names.fonts.insert(content.fonts.begin(), content.fonts.end());
  // In the order first drawn, so that a form drawn twice over is read where
  // it comes first.
  for (const auto& name : content.xobjects) {
    names.xobjects.insert(name);
    const PdfObject form = resources.get("XObject").get(name);
    if (form.is_stream() && form.get("Subtype").is_name("Form") && !form.get("Resources").is_dictionary() &&
        form.is_indirect() && forms.insert(form.id()).second) {
      if (depth + 1 > 16) return false;
      if (!collect_names(read_drawn_names(form.stream_data()), resources, names, forms, depth + 1))
        return false;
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
        if (!collect_names(read_drawn_names(stream.stream_data()), resources, names, forms, 1)) return false;
      }
    }
  }
  return true;
}

void keep_only_drawn_resources(PdfObject page, DrawnNamesCache* cache) {
  const PdfObject resources = resources_of(page);
  if (!resources.is_dictionary()) return;
  DrawnNames names;
  IdSet forms;
  try {
    const ContentNames* known = cache ? cache->find(page) : nullptr;
    if (!collect_names(known ? *known : read_drawn_names(page_content(page)), resources, names, forms, 0))
      return;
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
    if (shared.needs_trimming(page)) keep_only_drawn_resources(page, nullptr);
  }
}

std::vector<PdfObject> pages_to_trim_outside(const ResourceUse& all, const std::vector<PdfObject>& kept) {
  std::vector<PdfObject> pages;
  if (kept.size() >= all.pages()) return pages;
  const ResourceUse staying(kept);
  const SharedResources shared(all, &staying, kept.size(), all.pages() - kept.size());
  for (const auto& page : kept) {
    if (shared.needs_trimming(page)) pages.push_back(page);
  }
  return pages;
}

void trim_resources_outside(const ResourceUse& all, const std::vector<PdfObject>& kept,
                            DrawnNamesCache* cache) {
  for (const auto& page : pages_to_trim_outside(all, kept)) keep_only_drawn_resources(page, cache);
}

DrawnNamesCache::~DrawnNamesCache() {
  if (!pending_.valid()) return;
  try {
    pending_.get();
  } catch (...) {  // nobody waits for these names any more
  }
}

void DrawnNamesCache::read_ahead(const std::vector<PdfObject>& pages) {
  // The bytes come out of the document here (it is not to be read on two
  // threads at once), a few megabytes of content at a time.
  constexpr std::size_t kBytesAtOnce = 32u << 20;
  Contents contents;
  std::size_t bytes = 0;
  for (const auto& page : pages) {
    if (!page.is_indirect() || pages_.count(page.id()) || !queued_.insert(page.id()).second) continue;
    std::string content;
    try {
      content = page_content(page);
    } catch (const EngineError&) {
      pages_.emplace(page.id(), ContentNames{});  // a stream that does not decode
      continue;
    }
    bytes += content.size();
    contents.emplace_back(page.id(), std::move(content));
    if (bytes >= kBytesAtOnce) {
      start(std::move(contents));
      contents.clear();
      bytes = 0;
    }
  }
  if (!contents.empty()) start(std::move(contents));
}

void DrawnNamesCache::start(Contents contents) {
  settle();  // one batch in flight at most
  pending_ = std::async(std::launch::async, [contents = std::move(contents)] {
    Parsed parsed(contents.size());
    for_each_in_parallel(contents.size(), [&](std::size_t i) {
      parsed[i] = {contents[i].first, read_drawn_names(contents[i].second)};
    });
    return parsed;
  });
}

void DrawnNamesCache::settle() {
  if (!pending_.valid()) return;
  for (auto& [id, names] : pending_.get()) pages_.emplace(id, std::move(names));
}

const ContentNames* DrawnNamesCache::find(const PdfObject& page) {
  if (!page.is_indirect()) return nullptr;
  auto found = pages_.find(page.id());
  if (found == pages_.end() && queued_.count(page.id())) {
    settle();
    found = pages_.find(page.id());
  }
  return found == pages_.end() ? nullptr : &found->second;
}

}  // namespace rz::engine
