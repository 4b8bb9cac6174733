/*
 * Loads qpdf's JSON for a PDF once, in the constructor, and answers questions about its structure
 * from memory. Lookups go through objects_, a copy of the object table keyed by "obj:N G R", while
 * pages and outline come from the full JSON. Results are copies, so changing one does not affect
 * the other answers.
 */
#include "support/pdf_json.h"

#include <stdexcept>

#include "support/tools.h"

namespace rz::test {

using nlohmann::json;

PdfJson::PdfJson(const std::string& path) {
  const auto r =
      run_program({"qpdf", "--json=2", "--json-key=qpdf", "--json-key=pages", "--json-key=outlines", path});
  // qpdf exits with 3 when it only had warnings; its output is still complete then.
  if (r.status != 0 && r.status != 3) throw std::runtime_error("qpdf --json failed: " + r.err);
  json_ = json::parse(r.out);
  // Element 0 holds header data, element 1 the objects and the trailer.
  objects_ = json_.at("qpdf").at(1);
}

json PdfJson::object(const std::string& ref) const {
  const auto found = objects_.find("obj:" + ref);
  if (found == objects_.end()) return nullptr;
  if (found->contains("stream")) return found->at("stream").at("dict");
  return found->at("value");
}

json PdfJson::resolve(const json& value) const {
  if (value.is_string()) {
    const auto text = value.get<std::string>();
    // Only references start with a digit and end in " R": names start with "/" and strings with
    // "u:" or "b:". One step is followed, not a chain.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, " R") == 0 && text[0] >= '0' && text[0] <= '9') {
      return object(text);
    }
  }
  return value;
}

json PdfJson::trailer() const {
  return objects_.at("trailer").at("value");
}
json PdfJson::catalog() const {
  return resolve(trailer().at("/Root"));
}

std::vector<std::string> PdfJson::page_refs() const {
  std::vector<std::string> refs;
  for (const auto& page : json_.at("pages")) refs.push_back(page.at("object").get<std::string>());
  return refs;
}

json PdfJson::page(int number) const {
  // Number 0 wraps to a huge index, so at() throws for it as it does past the last page.
  return object(page_refs().at(static_cast<std::size_t>(number - 1)));
}

int PdfJson::count(const std::function<bool(const json&)>& match) const {
  int n = 0;
  for (const auto& [key, entry] : objects_.items()) {
    // Skips the trailer, which sits in the same table. Dictionaries nested inside an object are
    // not visited, so an annotation written directly in a page's Annots is not counted.
    if (key.rfind("obj:", 0) != 0) continue;
    const json& dict = entry.contains("stream") ? entry.at("stream").at("dict") : entry.at("value");
    if (dict.is_object() && match(dict)) ++n;
  }
  return n;
}

int PdfJson::count_type(const std::string& type) const {
  return count([&](const json& d) { return d.value("/Type", "") == type; });
}

int PdfJson::count_images() const {
  return count([](const json& d) { return d.value("/Subtype", "") == "/Image"; });
}

std::vector<std::pair<std::string, int>> PdfJson::outline() const {
  std::vector<std::pair<std::string, int>> items;
  for (const auto& item : json_.at("outlines")) {
    const auto& page = item.at("destpageposfrom1");
    items.emplace_back(item.at("title").get<std::string>(), page.is_null() ? 0 : page.get<int>());
  }
  return items;
}

}  // namespace rz::test
