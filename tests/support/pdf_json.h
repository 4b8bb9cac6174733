#pragma once
// A written PDF as qpdf's JSON shows it: objects, page dictionaries and the
// outline, for checking structure with a second reader instead of bytes.
// Values are in qpdf's JSON form: names "/Page", references "3 0 R",
// text strings "u:...", byte strings "b:<hex>".

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace rz::test {

class PdfJson {
 public:
  explicit PdfJson(const std::string& path);

  // The dictionary of the object "N G R" (a stream's dictionary); null when absent.
  nlohmann::json object(const std::string& ref) const;
  // Follows a reference; other values are returned as they are.
  nlohmann::json resolve(const nlohmann::json& value) const;
  nlohmann::json trailer() const;
  nlohmann::json catalog() const;

  std::vector<std::string> page_refs() const;
  // The dictionary of page `number` (1-based).
  nlohmann::json page(int number) const;

  // The objects whose dictionary satisfies `match`.
  int count(const std::function<bool(const nlohmann::json&)>& match) const;
  int count_type(const std::string& type) const;  // "/Page", "/Annot" ...
  int count_images() const;

  // Top-level outline items: title and 1-based page they open (0 for none).
  std::vector<std::pair<std::string, int>> outline() const;

  const nlohmann::json& raw() const { return json_; }

 private:
  nlohmann::json json_;
  nlohmann::json objects_;
};

}  // namespace rz::test
