/*
 * Keeps the command table in one sorted map, where each entry has exactly one handler slot filled
 * by the registration call used.
 */
#include "commands/registry.h"

#include <stdexcept>

namespace rz::commands {

void Registry::add(std::string name, Entry entry) {
  // Checked first because emplace would silently keep the old entry and drop the new one.
  if (entries_.contains(name)) throw std::logic_error("command registered twice: " + name);
  entries_.emplace(std::move(name), std::move(entry));
}

void Registry::add_sync(std::string name, SyncHandler handler) {
  add(std::move(name), Entry{std::move(handler), {}});
}

void Registry::add_async(std::string name, AsyncHandler handler) {
  add(std::move(name), Entry{{}, std::move(handler)});
}

const Registry::Entry* Registry::find(std::string_view name) const {
  const auto it = entries_.find(name);
  // Points into the map, so it holds as long as the registry does.
  return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, entry] : entries_) out.push_back(name);
  return out;
}

}  // namespace rz::commands
