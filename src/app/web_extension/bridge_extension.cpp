// The page's half of the command bridge, loaded by WebKit into the web
// process. It gives the page's top frame one function (see bridge_protocol.h)
// that hands a command, its JSON arguments and its byte buffers to the window
// and calls back with the answer.
//
// Script messages cannot carry bytes: WebKit turns a typed array in a message
// into a plain object of numbered keys. So buffers travel as memory files
// passed with a user message: the page's Uint8Array is read in place and
// written once into a memfd, and an answer's memfd is read once into a new
// Uint8Array. No document is ever turned into text or numbers on the way.

#include <gio/gunixfdlist.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/bridge_protocol.h"
#include "app/memory_file.h"

namespace {

using namespace rz::app;

WebKitWebExtension* the_extension = nullptr;

constexpr std::string_view kAppPrefix = "app://localhost/";

std::string os_error(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

// Reads the whole memory file `fd` into a new Uint8Array; nullptr with a
// reason on failure. The array is JavaScriptCore's own memory, so this copy
// is the page's one copy of the document: mapping the file under an
// ArrayBuffer instead (jsc_value_new_array_buffer) would put its bytes
// outside the engine's cage for typed-array memory, and the web process
// aborts on that ("Disabling Primitive gigacage is forbidden"). The file
// itself is gone once the reply is dropped, right after.
JSCValue* typed_array_of(JSCContext* context, int fd, std::string& reason) {
  const auto size = memory_file_size(fd);
  if (!size) {
    reason = "a byte buffer of the answer is not a memory file";
    return nullptr;
  }
  JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, *size);
  gsize length = 0;
  auto* data = static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(array, &length));
  if (const int error = read_memory_file(fd, data, *size); error != 0) {
    reason = os_error(error);
    g_object_unref(array);
    return nullptr;
  }
  return array;
}

void call_done(JSCValue* done, bool resolved, JSCValue* text, JSCValue* buffers) {
  JSCValue* result = jsc_value_function_call(done, G_TYPE_BOOLEAN, resolved, JSC_TYPE_VALUE, text,
                                             JSC_TYPE_VALUE, buffers, G_TYPE_NONE);
  if (result) g_object_unref(result);
}

void refuse(JSCValue* done, const std::string& message) {
  JSCContext* context = jsc_value_get_context(done);
  JSCValue* text = jsc_value_new_string(context, message.c_str());
  JSCValue* none = jsc_value_new_array(context, G_TYPE_NONE);
  call_done(done, false, text, none);
  g_object_unref(none);
  g_object_unref(text);
}

struct PendingCall {
  JSCValue* done;
  std::string name;
  ~PendingCall() { g_object_unref(done); }
};

void on_answer(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
  GError* error = nullptr;
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
  if (!reply) {
    refuse(call->done, "The window did not answer command `" + call->name + "`: " +
                           (error ? error->message : "no reply"));
    g_clear_error(&error);
    return;
  }
  GVariant* parameters = webkit_user_message_get_parameters(reply);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kAnswerParameters))) {
    refuse(call->done, "Malformed answer from the window to command `" + call->name + "`");
    g_object_unref(reply);
    return;
  }
  JSCContext* context = jsc_value_get_context(call->done);
  gboolean resolved = FALSE;
  g_variant_get_child(parameters, 0, "b", &resolved);
  GVariant* text_value = g_variant_get_child_value(parameters, 1);
  GBytes* text_bytes = g_variant_get_data_as_bytes(text_value);
  JSCValue* text = jsc_value_new_string_from_bytes(context, text_bytes);
  g_bytes_unref(text_bytes);
  g_variant_unref(text_value);

  GPtrArray* buffers = g_ptr_array_new_with_free_func(g_object_unref);
  std::string reason;
  if (GUnixFDList* fds = webkit_user_message_get_fd_list(reply)) {
    gint count = 0;
    const gint* list = g_unix_fd_list_peek_fds(fds, &count);
    for (gint i = 0; i < count && reason.empty(); ++i) {
      if (JSCValue* array = typed_array_of(context, list[i], reason)) g_ptr_array_add(buffers, array);
    }
  }
  if (reason.empty()) {
    JSCValue* array = jsc_value_new_array_from_garray(context, buffers);
    call_done(call->done, resolved, text, array);
    g_object_unref(array);
  } else {
    refuse(call->done, "Cannot read the answer to command `" + call->name + "`: " + reason);
  }
  g_ptr_array_unref(buffers);
  g_object_unref(text);
  g_object_unref(reply);
}

// __ROVOZIROV_NATIVE__(name, argsJson, buffers, done)
void native_invoke(GPtrArray* args, gpointer data) {
  JSCContext* context = jsc_context_get_current();
  const auto argument = [&](guint i) -> JSCValue* {
    return i < args->len ? static_cast<JSCValue*>(g_ptr_array_index(args, i)) : nullptr;
  };
  JSCValue* done = argument(3);
  if (!done || !jsc_value_is_function(done)) {
    jsc_context_throw(context, "__ROVOZIROV_NATIVE__(name, argsJson, buffers, done): done must be a function");
    return;
  }
  JSCValue* name_value = argument(0);
  if (!name_value || !jsc_value_is_string(name_value)) {
    refuse(done, "The command name must be a string");
    return;
  }
  std::unique_ptr<char, decltype(&g_free)> name(jsc_value_to_string(name_value), &g_free);
  const std::string command = name ? name.get() : "";
  const std::string malformed = "Malformed command message for `" + command + "`: ";
  JSCValue* json = argument(1);
  JSCValue* buffers = argument(2);
  if (!json || !jsc_value_is_string(json)) {
    refuse(done, malformed + "the arguments must be JSON text");
    return;
  }
  if (!buffers || !jsc_value_is_array(buffers)) {
    refuse(done, malformed + "the byte buffers must come as an array");
    return;
  }
  WebKitWebPage* page = webkit_web_extension_get_page(the_extension, *static_cast<guint64*>(data));
  if (!page) {
    refuse(done, "The window of this page is gone");
    return;
  }

  JSCValue* length_value = jsc_value_object_get_property(buffers, "length");
  const gint32 count = jsc_value_to_int32(length_value);
  g_object_unref(length_value);
  std::vector<int> fds;
  std::string failure;
  for (gint32 i = 0; i < count && failure.empty(); ++i) {
    JSCValue* buffer = jsc_value_object_get_property_at_index(buffers, static_cast<guint>(i));
    if (!jsc_value_is_typed_array(buffer) || jsc_value_typed_array_get_type(buffer) != JSC_TYPED_ARRAY_UINT8) {
      failure = malformed + "byte buffer " + std::to_string(i) + " is not a Uint8Array";
    } else {
      gsize size = 0;
      const auto* bytes = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(buffer, &size));
      const int fd = memory_file_of(bytes, size);
      if (fd < 0) {
        failure = "Cannot hand byte buffer " + std::to_string(i) + " of command `" + command +
                  "` to the window: " + os_error(errno);
      } else {
        fds.push_back(fd);
      }
    }
    g_object_unref(buffer);
  }
  if (!failure.empty()) {
    for (const int fd : fds) close(fd);
    refuse(done, failure);
    return;
  }

  GBytes* json_bytes = jsc_value_to_string_as_bytes(json);
  GVariant* parameters = g_variant_new("(s@ay)", command.c_str(),
                                       g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, json_bytes, TRUE));
  g_bytes_unref(json_bytes);
  GUnixFDList* fd_list = g_unix_fd_list_new_from_array(fds.data(), static_cast<gint>(fds.size()));
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(kInvokeMessage, parameters, fd_list);
  g_object_unref(fd_list);
  auto* call = new PendingCall{JSC_VALUE(g_object_ref(done)), command};
  webkit_web_page_send_message_to_view(page, message, nullptr, on_answer, call);
}

// WebKit gives every frame window.webkit.messageHandlers, and the window is
// not told which frame a script message comes from; so a frame inside the
// page loses the way to the window's message channel before its first script
// runs, and only the top frame's messages can arrive. (window.webkit itself
// cannot be taken away; the accessor on its prototype, which belongs to the
// frame alone, can.)
void close_message_channel(JSCContext* context) {
  JSCValue* result = jsc_context_evaluate(
      context, "if (window.webkit) delete Object.getPrototypeOf(window.webkit).messageHandlers;", -1);
  if (result) g_object_unref(result);
  if (JSCException* exception = jsc_context_get_exception(context)) {
    g_warning("cannot close a frame's message channel: %s", jsc_exception_get_message(exception));
    jsc_context_clear_exception(context);
  }
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) {
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    close_message_channel(context);
    g_object_unref(context);
    return;
  }
  // Only our own page, in the top frame, gets the function.
  const char* uri = webkit_frame_get_uri(frame);
  if (!uri || !std::string_view(uri).starts_with(kAppPrefix)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function = jsc_value_new_function_variadic(
      context, kNativeInvokeName, G_CALLBACK(native_invoke), new guint64(webkit_web_page_get_id(page)),
      [](gpointer p) { delete static_cast<guint64*>(p); }, G_TYPE_NONE);
  JSCValue* global = jsc_context_get_global_object(context);
  // Not writable, not enumerable, not configurable: the page cannot swap it.
  jsc_value_object_define_property_data(global, kNativeInvokeName, static_cast<JSCValuePropertyFlags>(0), function);
  g_object_unref(global);
  g_object_unref(function);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  the_extension = extension;
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
