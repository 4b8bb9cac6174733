#include "commands/families.h"
#include "commands/registry.h"

namespace rz::commands {

const Registry& command_registry() {
  static const Registry registry = [] {
    Registry r;
    register_file_commands(r);
    register_document_commands(r);
    return r;
  }();
  return registry;
}

}  // namespace rz::commands
