/*
 * Parses a command's JSON arguments once, picks a branch by the command's exact name and answers
 * through the reply, which is moved into whichever helper finishes the work. Dialog commands meet
 * in run_dialog: with a dialog script the answer is ready before it returns, otherwise the reply
 * waits in a callback until the user has chosen. Bad arguments and unknown names are rejected, so
 * the page's call does not stay open.
 */
#include "app/shell_commands.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/printing.h"
#include "app/save_folder.h"
#include "platform/file_identity.h"

namespace rz::app {
namespace {

using nlohmann::json;
using rz::commands::CommandReply;

// A Linux path may hold bytes that are not UTF-8, on which a plain dump() throws; here they become
// replacement characters, so the page may receive a path that differs from the one on disk.
std::string dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A dialog answer goes to the page when the dialog closes; the reply waits in
// a shared holder because std::function needs a copyable callable.
DialogDone answer_with(CommandReply reply) {
  auto held = std::make_shared<CommandReply>(std::move(reply));
  return [held](json answer) { held->resolve(dump(answer)); };
}

// A present `options` is returned whatever its type, so callers must check for an object before
// looking up keys.
json options_of(const json& args) {
  const auto found = args.find("options");
  return found == args.end() ? json::object() : *found;
}

std::string default_path_of(const json& request) {
  const json options = options_of(request);
  if (!options.is_object()) return {};
  const auto found = options.find("defaultPath");
  return found != options.end() && found->is_string() ? found->get<std::string>() : std::string();
}

void run_dialog(MainWindow& window, const std::string& kind, const json& request, CommandReply reply) {
  if (const auto& script = window.dialog_script()) {
    json answer;
    if (kind == "save") {
      // Recorded as the chooser would open, so the tests see the folder too.
      const SaveProposal proposal = propose_save(default_path_of(request));
      answer = script->answer(kind, request, {{"proposedPath", proposal.path()}});
      // The script bypasses show_save_dialog, which otherwise remembers the folder, so it is done
      // here for the next proposal to start from.
      if (answer.is_string()) remember_save_folder(answer.get<std::string>());
    } else {
      answer = script->answer(kind, request);
    }
    // A script answer of null, say, becomes "Cancel": the page expects a string from a message
    // dialog, while null is a valid answer for open and save.
    if (kind == "message" && !answer.is_string()) answer = "Cancel";
    reply.resolve(dump(answer));
    return;
  }
  if (kind == "open") {
    show_open_dialog(window.window(), options_of(request), answer_with(std::move(reply)));
  } else if (kind == "save") {
    show_save_dialog(window.window(), options_of(request), answer_with(std::move(reply)));
  } else {
    // Message fields sit at the top level of the arguments, not under `options`, so the whole
    // request is passed.
    show_message_dialog(window.window(), request, answer_with(std::move(reply)));
  }
}

// Which file a path names and which version of it is on disk; null when the
// path names no file. Reads nothing of the file.
void answer_file_stat(const std::string& name, const json& args, CommandReply reply) {
  const auto path = args.find("path");
  if (path == args.end() || !path->is_string()) {
    reply.reject("Invalid argument `path` for command `" + name + "`: expected a string");
    return;
  }
  // An exception from the lookup or from building the answer turns into a rejection instead of
  // leaving through the caller.
  try {
    const auto identity = rz::platform::file_identity(path->get<std::string>());
    if (!identity) {
      reply.resolve("null");
      return;
    }
    reply.resolve(dump(json{{"path", identity->resolved_path}, {"version", identity->version}}));
  } catch (const std::exception& error) {
    reply.reject(error.what());
  }
}

}  // namespace

std::string shell_command_refused_message(std::string_view name) {
  return "Shell command `" + std::string(name) + "` is not allowed";
}

void run_shell_command(MainWindow& window, const std::string& name, const std::string& args_json,
                       CommandReply reply) {
  // With exceptions off, malformed text gives a discarded value, which is not an object, so the
  // check below rejects it too.
  const json args = json::parse(args_json, nullptr, false);
  if (!args.is_object()) {
    reply.reject("Invalid arguments for command `" + name + "`: expected a JSON object");
    return;
  }
  if (name == "plugin:dialog|open") {
    run_dialog(window, "open", args, std::move(reply));
  } else if (name == "plugin:dialog|save") {
    run_dialog(window, "save", args, std::move(reply));
  } else if (name == "plugin:dialog|message") {
    run_dialog(window, "message", args, std::move(reply));
  } else if (name == "plugin:file|stat") {
    answer_file_stat(name, args, std::move(reply));
  } else if (name == "plugin:webview|print") {
    print_page(window, args, std::move(reply));
  } else if (name == "plugin:window|destroy") {
    reply.resolve("null");
    // Answered before the window goes, from the next turn of the loop.
    g_idle_add(
        [](gpointer data) -> gboolean {
          // The queued call holds a bare pointer, so the MainWindow must outlive that turn of the
          // loop; a window already destroyed is left alone by destroy().
          static_cast<MainWindow*>(data)->destroy();
          return G_SOURCE_REMOVE;
        },
        &window);
  } else if (name == "plugin:window|set_fullscreen") {
    const auto value = args.find("value");
    if (value == args.end() || !value->is_boolean()) {
      reply.reject("Invalid argument `value` for command `" + name + "`: expected a boolean");
      return;
    }
    window.set_fullscreen(value->get<bool>());
    reply.resolve("null");
  } else if (name == "plugin:window|is_fullscreen") {
    // The flag follows GTK's window-state events, so a query right after set_fullscreen can still
    // give the old state.
    reply.resolve(window.is_fullscreen() ? "true" : "false");
  } else if (name == "plugin:event|listen" || name == "plugin:event|unlisten") {
    const auto event = args.find("event");
    if (event == args.end() || !event->is_string()) {
      reply.reject("Invalid argument `event` for command `" + name + "`: expected a string");
      return;
    }
    // Events are kept in a set, not counted: two listens and one unlisten leave the event off.
    window.set_listening(event->get<std::string>(), name == "plugin:event|listen");
    reply.resolve("null");
  } else {
    reply.reject(shell_command_refused_message(name));
  }
}

}  // namespace rz::app
