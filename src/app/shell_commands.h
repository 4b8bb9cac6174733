#pragma once
// The shell's own commands ("plugin:<plugin>|<command>"). The page is granted
// only those it uses; every other plugin command is refused by name.
//
//   plugin:dialog|open, plugin:dialog|save, plugin:dialog|message
//   plugin:window|destroy, plugin:window|set_fullscreen, plugin:window|is_fullscreen
//   plugin:event|listen, plugin:event|unlisten (the bridge's listen())
//   plugin:webview|print (printing.h)
//   plugin:file|stat (platform/file_identity.h: a path's resolved form and version)

#include <string>
#include <string_view>

#include "commands/dispatcher.h"

namespace rz::app {

class MainWindow;

// Answers through `reply`, on the main thread, now or when a dialog closes.
void run_shell_command(MainWindow& window, const std::string& name, const std::string& args_json,
                       rz::commands::CommandReply reply);

std::string shell_command_refused_message(std::string_view name);

}  // namespace rz::app
