#pragma once
// One registration function per command family, each in its own
// <family>_commands.cpp. A new family adds its line here and in
// all_commands.cpp; nothing else is shared.

namespace rz::commands {

class Registry;

void register_file_commands(Registry& registry);
void register_document_commands(Registry& registry);
void register_annotation_commands(Registry& registry);
void register_page_build_commands(Registry& registry);
void register_info_commands(Registry& registry);
void register_page_commands(Registry& registry);
void register_update_commands(Registry& registry);
void register_export_commands(Registry& registry);

// Conversions through LibreOffice and Chromium.
void register_conversion_commands(Registry& registry);

}  // namespace rz::commands
