#include "commands/families.h"
#include "commands/registry.h"

namespace rz::commands {

const Registry& command_registry() {
  // Never destroyed: pool threads may still be running commands as the process ends.
  static const Registry* const registry = [] {
    Registry& r = *new Registry;
    register_file_commands(r);
    register_document_commands(r);
    register_annotation_commands(r);
    register_page_build_commands(r);
    register_info_commands(r);
    register_page_commands(r);
    register_update_commands(r);
    register_export_commands(r);

    register_conversion_commands(r);
    return &r;
  }();
  return *registry;
}

}  // namespace rz::commands
