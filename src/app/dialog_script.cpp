/*
 * Looks up a dialog's answer in a JSON file and, if the file names a log, appends the request to
 * it.
 */
#include "app/dialog_script.h"

#include <fstream>
#include <iterator>

namespace rz::app {

nlohmann::json DialogScript::answer(const std::string& kind, const nlohmann::json& request,
                                    const nlohmann::json& noted) const {
  nlohmann::json script;
  std::ifstream in(path_, std::ios::binary);
  if (in) {
    // With exceptions off, bad JSON yields a discarded value, which the object check below turns
    // into null.
    script = nlohmann::json::parse(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(),
                                   nullptr, false);
  }
  if (!script.is_object()) return nullptr;
  // Logged before the lookup, so requests without an answer are recorded too.
  if (const auto record = script.find("record"); record != script.end() && record->is_string()) {
    std::ofstream log(record->get<std::string>(), std::ios::binary | std::ios::app);
    nlohmann::json line{{"kind", kind}, {"request", request}};
    if (noted.is_object()) line.update(noted);
    log << line.dump() << '\n';
  }
  const auto found = script.find(kind);
  return found == script.end() ? nlohmann::json(nullptr) : *found;
}

}  // namespace rz::app
