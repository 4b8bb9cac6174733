#pragma once
// The file and message dialogs the page asks for. They never block the event
// loop: each answers through its callback once the user has chosen.

#include <gtk/gtk.h>

#include <functional>
#include <nlohmann/json.hpp>

namespace rz::app {

using DialogDone = std::function<void(nlohmann::json answer)>;

// options: {multiple?, directory?, filters?: [{name, extensions[]}], defaultPath?, title?}
// Answers null (cancelled), a path, or a list of paths when `multiple` is set.
void show_open_dialog(GtkWindow* parent, const nlohmann::json& options, DialogDone done);

// options: {defaultPath?, filters?, title?}. Asks before replacing a file.
// Opens where `propose_save` says (save_folder.h) and remembers the folder
// chosen. Answers null (cancelled) or the path.
void show_save_dialog(GtkWindow* parent, const nlohmann::json& options, DialogDone done);

// args: {message, title?, kind?: "info" | "warning" | "error", buttons?: "Ok" | "OkCancel"}
// Answers "Ok" when the user pressed OK, otherwise "Cancel".
void show_message_dialog(GtkWindow* parent, const nlohmann::json& args, DialogDone done);

// "*.[pP][dD][fF]" for "pdf": GTK 3 matches patterns case-sensitively. "*"
// stays "*". Empty when the extension holds glob characters.
std::string extension_pattern(const std::string& extension);

}  // namespace rz::app
