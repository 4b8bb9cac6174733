#include "app/bridge.h"

#include <memory>
#include <string>

#include "app/asset_scheme.h"
#include "app/bridge_script.h"
#include "app/main_window.h"
#include "app/shell_commands.h"
#include "commands/dispatcher.h"

namespace rz::app {
namespace {

using rz::commands::CommandReply;
using rz::commands::CommandRequest;
using rz::commands::ReplySink;

// One answer on its way to the page: owns the WebKit reply and the script
// context it was asked in. Touched only on the main thread.
struct PendingAnswer {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string wire;  // "1" + JSON, or "0" + rejection text

  ~PendingAnswer() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

void deliver(std::unique_ptr<PendingAnswer> answer) {
  auto* text = new std::string(std::move(answer->wire));
  GBytes* bytes = g_bytes_new_with_free_func(
      text->data(), text->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, text);
  JSCValue* value = jsc_value_new_string_from_bytes(answer->context, bytes);
  g_bytes_unref(bytes);
  webkit_script_message_reply_return_value(answer->reply, value);
  g_object_unref(value);
}

// Hands answers to the main thread: at once when already there (synchronous
// and shell commands), otherwise through the main loop (pool threads).
class MainThreadSink : public ReplySink {
 public:
  MainThreadSink(WebKitScriptMessageReply* reply, JSCContext* context)
      : answer_(new PendingAnswer{
            webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context)), {}}) {}

  void resolve(std::string json) override { send('1', std::move(json)); }
  void reject(std::string message) override { send('0', std::move(message)); }

 private:
  void send(char tag, std::string text) {
    std::string& wire = answer_->wire;
    wire.reserve(text.size() + 1);
    wire.push_back(tag);
    wire.append(text);
    text = std::string();
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          deliver(std::unique_ptr<PendingAnswer>(static_cast<PendingAnswer*>(data)));
          return G_SOURCE_REMOVE;
        },
        answer_.release(), nullptr);
  }

  std::unique_ptr<PendingAnswer> answer_;
};

void answer_now(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& rejection) {
  CommandReply(std::make_unique<MainThreadSink>(reply, context)).reject(rejection);
}

struct BridgeState {
  MainWindow* window;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* state = static_cast<BridgeState*>(data);
  JSCContext* context = jsc_value_get_context(message);
  // Commands are taken only from our own page in the main window.
  if (!state->window->showing_app_page()) {
    answer_now(reply, context, "Commands are accepted only from the application's own page");
    return TRUE;
  }
  if (!jsc_value_is_array(message)) {
    answer_now(reply, context, "Malformed command message");
    return TRUE;
  }
  JSCValue* name_value = jsc_value_object_get_property_at_index(message, 0);
  JSCValue* args_value = jsc_value_object_get_property_at_index(message, 1);
  const bool well_formed = jsc_value_is_string(name_value) && jsc_value_is_string(args_value);
  std::string name;
  std::string args;
  if (well_formed) {
    char* text = jsc_value_to_string(name_value);
    name = text;
    g_free(text);
    GBytes* bytes = jsc_value_to_string_as_bytes(args_value);
    gsize size = 0;
    const auto* start = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    args.assign(start ? start : "", size);
    g_bytes_unref(bytes);
  }
  g_object_unref(name_value);
  g_object_unref(args_value);
  if (!well_formed) {
    answer_now(reply, context, "Malformed command message");
    return TRUE;
  }

  CommandReply answer(std::make_unique<MainThreadSink>(reply, context));
  if (name.starts_with("plugin:")) {
    run_shell_command(*state->window, name, args, std::move(answer));
    return TRUE;
  }
  CommandRequest request{name, std::move(args), std::move(answer)};
  if (!rz::commands::command_dispatcher(request)) {
    request.reply.reject(rz::commands::command_not_found_message(name));
  }
  return TRUE;
}

}  // namespace

void install_bridge(MainWindow& window, WebKitUserContentManager* content) {
  static const char* const allowed[] = {"app://localhost/*", nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(bridge_script(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  auto* state = new BridgeState{&window};
  g_signal_connect_data(
      content, (std::string("script-message-with-reply-received::") + kBridgeChannel).c_str(),
      G_CALLBACK(on_message), state, [](gpointer data, GClosure*) { delete static_cast<BridgeState*>(data); },
      GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeChannel, nullptr);
}

}  // namespace rz::app
