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
// And a document crosses only when the other side lacks it: one the window
// answered goes back as its token, and an answer that is a document of the
// call with an update appended comes as that update alone.

#include <JavaScriptCore/JavaScript.h>
#include <gio/gunixfdlist.h>
#include <malloc.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/bridge_protocol.h"
#include "app/buffer_digest.h"
#include "app/memory_file.h"

namespace {

using namespace rz::app;

WebKitWebExtension* the_extension = nullptr;

constexpr std::string_view kAppPrefix = "app://localhost/";

std::string os_error(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

// What this page was answered, by token (bridge_protocol.h): the size and
// digest a buffer must still have to go back as its token alone. Only the
// latest few; a token forgotten here is simply not used.
struct Answered {
  std::uint64_t size;
  Digest digest;
};
std::map<std::uint64_t, Answered>& answered_tokens() {
  static std::map<std::uint64_t, Answered> tokens;
  return tokens;
}
void remember_token(std::uint64_t token, std::uint64_t size, const Digest& digest) {
  auto& tokens = answered_tokens();
  tokens[token] = {size, digest};
  while (tokens.size() > 16) tokens.erase(tokens.begin());
}

// Room after a whole document for the updates the page may append to it.
std::size_t growth_room(std::size_t size) {
  return size < kHeldMinimum ? 0 : std::max<std::size_t>(std::size_t{1} << 16, (size + 255) / 256);
}

// Reads `size` bytes of the memory file `fd` into a new Uint8Array with
// `room` bytes after them; nullptr with a reason on failure. The array is
// JavaScriptCore's own memory, so this copy is the page's one copy of the
// bytes: mapping the file under an ArrayBuffer instead
// (jsc_value_new_array_buffer) would put its bytes outside the engine's
// cage for typed-array memory, and the web process aborts on that
// ("Disabling Primitive gigacage is forbidden"). The file itself is gone
// once the reply is dropped, right after.
JSCValue* typed_array_of(JSCContext* context, int fd, std::size_t size, std::size_t room, std::string& reason) {
  const auto file_size = memory_file_size(fd);
  if (!file_size) {
    reason = "a byte buffer of the answer is not a memory file";
    return nullptr;
  }
  if (*file_size != size) {
    reason = "a byte buffer of the answer is not the size it was said to be";
    return nullptr;
  }
  JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size + room);
  gsize length = 0;
  auto* data = static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(array, &length));
  if (const int error = read_memory_file(fd, data, size); error != 0) {
    reason = os_error(error);
    g_object_unref(array);
    return nullptr;
  }
  return array;
}

void call_done(JSCValue* done, bool resolved, JSCValue* text, JSCValue* buffers, JSCValue* shapes) {
  JSCValue* result = jsc_value_function_call(done, G_TYPE_BOOLEAN, resolved, JSC_TYPE_VALUE, text, JSC_TYPE_VALUE,
                                             buffers, JSC_TYPE_VALUE, shapes, G_TYPE_NONE);
  if (result) g_object_unref(result);
}

void refuse(JSCValue* done, const std::string& message) {
  JSCContext* context = jsc_value_get_context(done);
  JSCValue* text = jsc_value_new_string(context, message.c_str());
  JSCValue* none = jsc_value_new_array(context, G_TYPE_NONE);
  call_done(done, false, text, none, none);
  g_object_unref(none);
  g_object_unref(text);
}

// A Uint8Array of the page: its bytes in place, or nothing when it is none.
std::optional<std::span<const std::uint8_t>> bytes_of(JSCValue* value) {
  if (!jsc_value_is_typed_array(value) || jsc_value_typed_array_get_type(value) != JSC_TYPED_ARRAY_UINT8) {
    return std::nullopt;
  }
  gsize size = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(value, &size));
  return std::span<const std::uint8_t>(bytes, size);
}

Digest digest_of(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kHeldMinimum ? BufferDigest::of(bytes.data(), bytes.size()) : Digest{};
}

struct PendingCall {
  PendingCall(JSCValue* done, std::string name, GBytes* json)
      : done(JSC_VALUE(g_object_ref(done))), name(std::move(name)), json(g_bytes_ref(json)) {}
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;
  ~PendingCall() {
    for (JSCValue* buffer : buffers) g_object_unref(buffer);
    g_bytes_unref(json);
    g_object_unref(done);
  }

  JSCValue* done;
  std::string name;
  GBytes* json;
  guint64 page_id = 0;
  std::vector<JSCValue*> buffers;  // the page's arrays, as sent
  std::vector<Answered> sent;      // their size and digest when sent
  bool resent = false;
};

void on_answer(GObject* source, GAsyncResult* result, gpointer data);

// Sends the call: each buffer as its token when `tokens` names one the
// buffer still matches, else as a memory file. Refuses the call on failure.
void send_call(std::unique_ptr<PendingCall> call, const std::vector<std::uint64_t>& tokens) {
  WebKitWebPage* page = webkit_web_extension_get_page(the_extension, call->page_id);
  if (!page) {
    refuse(call->done, "The window of this page is gone");
    return;
  }
  GVariantBuilder shapes;
  g_variant_builder_init(&shapes, G_VARIANT_TYPE("a(tttt)"));
  std::vector<int> fds;
  std::string failure;
  call->sent.clear();
  for (std::size_t i = 0; i < call->buffers.size() && failure.empty(); ++i) {
    const auto bytes = bytes_of(call->buffers[i]);
    if (!bytes) {
      failure = "Malformed command message for `" + call->name + "`: byte buffer " + std::to_string(i) +
                " is not a Uint8Array";
      break;
    }
    const Answered sent{bytes->size(), digest_of(*bytes)};
    call->sent.push_back(sent);
    std::uint64_t token = i < tokens.size() ? tokens[i] : 0;
    if (token != 0 && sent.size >= kHeldMinimum) {
      const auto known = answered_tokens().find(token);
      if (known == answered_tokens().end() || known->second.size != sent.size || !(known->second.digest == sent.digest))
        token = 0;  // not, or no longer, the bytes answered under it
    } else {
      token = 0;
    }
    if (token == 0) {
      const int fd = memory_file_of(bytes->data(), bytes->size());
      if (fd < 0) {
        failure = "Cannot hand byte buffer " + std::to_string(i) + " of command `" + call->name +
                  "` to the window: " + os_error(errno);
        break;
      }
      fds.push_back(fd);
    }
    g_variant_builder_add(&shapes, "(tttt)", static_cast<guint64>(token), static_cast<guint64>(sent.size),
                          static_cast<guint64>(sent.digest.low), static_cast<guint64>(sent.digest.high));
  }
  if (!failure.empty()) {
    g_variant_builder_clear(&shapes);
    for (const int fd : fds) close(fd);
    refuse(call->done, failure);
    return;
  }
  GVariant* parameters =
      g_variant_new("(s@aya(tttt))", call->name.c_str(),
                    g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, call->json, TRUE), &shapes);
  GUnixFDList* fd_list = g_unix_fd_list_new_from_array(fds.data(), static_cast<gint>(fds.size()));
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(kInvokeMessage, parameters, fd_list);
  g_object_unref(fd_list);
  webkit_web_page_send_message_to_view(page, message, nullptr, on_answer, call.release());
}

// The answer's buffers for the page: whole ones with room to grow, and for
// an answer that begins with a buffer of the call, its tail alone, once
// that buffer is found to hold still what was sent. Nothing on failure.
bool read_answer_buffers(const PendingCall& call, JSCContext* context, GVariant* shapes, GUnixFDList* fds,
                         GPtrArray* buffers, GPtrArray* described, std::string& reason) {
  gint count = 0;
  const gint* list = fds ? g_unix_fd_list_peek_fds(fds, &count) : nullptr;
  if (static_cast<gsize>(count) != g_variant_n_children(shapes)) {
    reason = "the byte buffers do not match their descriptions";
    return false;
  }
  for (gint i = 0; i < count; ++i) {
    guint64 token = 0, size = 0, low = 0, high = 0, base = 0;
    g_variant_get_child(shapes, static_cast<gsize>(i), "(ttttt)", &token, &size, &low, &high, &base);
    std::size_t head = 0;
    if (base > 0) {
      if (base > call.sent.size()) {
        reason = "an answer names a byte buffer the call did not have";
        return false;
      }
      const auto bytes = bytes_of(call.buffers[base - 1]);
      const Answered& sent = call.sent[base - 1];
      // Never joined to bytes that changed since they were sent.
      if (!bytes || bytes->size() != sent.size || sent.size > size || sent.size < kHeldMinimum ||
          !(digest_of(*bytes) == sent.digest)) {
        reason = "the document it was asked about changed while it ran";
        return false;
      }
      head = sent.size;
    }
    JSCValue* array = typed_array_of(context, list[i], size - head, base > 0 ? 0 : growth_room(size), reason);
    if (!array) return false;
    g_ptr_array_add(buffers, array);
    if (token != 0) remember_token(token, size, {low, high});
    GPtrArray* shape = g_ptr_array_new_with_free_func(g_object_unref);
    for (const guint64 number : {token, base, size}) {
      g_ptr_array_add(shape, jsc_value_new_number(context, static_cast<double>(number)));
    }
    g_ptr_array_add(described, jsc_value_new_array_from_garray(context, shape));
    g_ptr_array_unref(shape);
  }
  return true;
}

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
  if (g_strcmp0(webkit_user_message_get_name(reply), kResendMessage) == 0 && !call->resent) {
    // The window no longer holds a buffer sent as a token: send the bytes.
    g_object_unref(reply);
    call->resent = true;
    send_call(std::move(call), {});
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
  GVariant* shapes = g_variant_get_child_value(parameters, 2);

  GPtrArray* buffers = g_ptr_array_new_with_free_func(g_object_unref);
  GPtrArray* described = g_ptr_array_new_with_free_func(g_object_unref);
  std::string reason;
  if (read_answer_buffers(*call, context, shapes, webkit_user_message_get_fd_list(reply), buffers, described,
                          reason)) {
    JSCValue* array = jsc_value_new_array_from_garray(context, buffers);
    JSCValue* shape_array = jsc_value_new_array_from_garray(context, described);
    call_done(call->done, resolved, text, array, shape_array);
    g_object_unref(shape_array);
    g_object_unref(array);
  } else {
    refuse(call->done, "Cannot read the answer to command `" + call->name + "`: " + reason);
  }
  g_ptr_array_unref(described);
  g_ptr_array_unref(buffers);
  g_variant_unref(shapes);
  g_object_unref(text);
  g_object_unref(reply);
}

// __ROVOZIROV_NATIVE__(name, argsJson, buffers, done, tokens)
void native_invoke(GPtrArray* args, gpointer data) {
  JSCContext* context = jsc_context_get_current();
  const auto argument = [&](guint i) -> JSCValue* {
    return i < args->len ? static_cast<JSCValue*>(g_ptr_array_index(args, i)) : nullptr;
  };
  JSCValue* done = argument(3);
  if (!done || !jsc_value_is_function(done)) {
    jsc_context_throw(context,
                      "__ROVOZIROV_NATIVE__(name, argsJson, buffers, done, tokens): done must be a function");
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
  JSCValue* token_values = argument(4);
  if (!json || !jsc_value_is_string(json)) {
    refuse(done, malformed + "the arguments must be JSON text");
    return;
  }
  if (!buffers || !jsc_value_is_array(buffers)) {
    refuse(done, malformed + "the byte buffers must come as an array");
    return;
  }

  GBytes* json_bytes = jsc_value_to_string_as_bytes(json);
  auto call = std::make_unique<PendingCall>(done, command, json_bytes);
  g_bytes_unref(json_bytes);
  call->page_id = *static_cast<guint64*>(data);
  JSCValue* length_value = jsc_value_object_get_property(buffers, "length");
  const gint32 count = jsc_value_to_int32(length_value);
  g_object_unref(length_value);
  std::vector<std::uint64_t> tokens;
  for (gint32 i = 0; i < count; ++i) {
    call->buffers.push_back(jsc_value_object_get_property_at_index(buffers, static_cast<guint>(i)));
    std::uint64_t token = 0;
    if (token_values && jsc_value_is_array(token_values)) {
      JSCValue* value = jsc_value_object_get_property_at_index(token_values, static_cast<guint>(i));
      if (jsc_value_is_number(value)) {
        const double number = jsc_value_to_double(value);
        if (number >= 1 && number < 9007199254740992.0) token = static_cast<std::uint64_t>(number);
      }
      g_object_unref(value);
    }
    tokens.push_back(token);
  }
  send_call(std::move(call), tokens);
}

// Memory the page let go of (a document replaced, a run through many pages
// ended) is given back to the system once the page has been quiet a moment
// after saying so: the page's engine is told that much of its heap was let
// go of, which brings its next full collection forward (big buffers that
// die old otherwise wait long for one), and the C allocator's free pages (pictures decoded and drawn, the work of
// ended workers) are returned instead of kept for later. A worker ends and
// a collection runs some time after they are asked for, so the free pages
// are returned once more a few seconds later.
constexpr guint kReleaseQuietMs = 1000;
constexpr guint kReleaseAgainMs = 4000;

struct Release {
  guint timer = 0;
  guint64 page_id = 0;
};
Release& pending_release() {
  static Release release;
  return release;
}

gboolean release_again(gpointer) {
  pending_release().timer = 0;
  malloc_trim(0);
  return G_SOURCE_REMOVE;
}

gboolean release_now(gpointer) {
  Release& release = pending_release();
  if (WebKitWebPage* page = webkit_web_extension_get_page(the_extension, release.page_id)) {
    // The GLib wrapper of the engine has no collection call: the frame's
    // context is taken as the engine's own interface names it.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    JSGlobalContextRef context = webkit_frame_get_javascript_global_context(webkit_web_page_get_main_frame(page));
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (context) JSGarbageCollect(context);
  }
  malloc_trim(0);
  release.timer = g_timeout_add(kReleaseAgainMs, release_again, nullptr);
  return G_SOURCE_REMOVE;
}

// __ROVOZIROV_RELEASE__(): each call puts the release off again, so a run
// of edits ends in one.
void native_release(GPtrArray*, gpointer data) {
  Release& release = pending_release();
  release.page_id = *static_cast<guint64*>(data);
  if (release.timer != 0) g_source_remove(release.timer);
  release.timer = g_timeout_add(kReleaseQuietMs, release_now, nullptr);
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
  // Only our own page, in the top frame, gets the functions.
  const char* uri = webkit_frame_get_uri(frame);
  if (!uri || !std::string_view(uri).starts_with(kAppPrefix)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function = jsc_value_new_function_variadic(
      context, kNativeInvokeName, G_CALLBACK(native_invoke), new guint64(webkit_web_page_get_id(page)),
      [](gpointer p) { delete static_cast<guint64*>(p); }, G_TYPE_NONE);
  JSCValue* release = jsc_value_new_function_variadic(
      context, kNativeReleaseName, G_CALLBACK(native_release), new guint64(webkit_web_page_get_id(page)),
      [](gpointer p) { delete static_cast<guint64*>(p); }, G_TYPE_NONE);
  JSCValue* global = jsc_context_get_global_object(context);
  // Not writable, not enumerable, not configurable: the page cannot swap them.
  jsc_value_object_define_property_data(global, kNativeInvokeName, static_cast<JSCValuePropertyFlags>(0), function);
  jsc_value_object_define_property_data(global, kNativeReleaseName, static_cast<JSCValuePropertyFlags>(0), release);
  g_object_unref(global);
  g_object_unref(release);
  g_object_unref(function);
  g_object_unref(context);
}

// Arenas the C allocator may make for the web process's threads.
constexpr int kMallocArenas = 2;

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  the_extension = extension;
  // The web process's painting, compositing and worker threads each take a
  // malloc arena of their own; what a big document's pictures leave in them
  // stays spread over many half-used arenas that no trim gives back. Few
  // arenas for the threads started from here on keep that memory together.
  // A limit the user set (read by the allocator itself) is kept.
  const char* tunables = g_getenv("GLIBC_TUNABLES");
  if (!g_getenv("MALLOC_ARENA_MAX") && !(tunables && std::strstr(tunables, "arena_max"))) {
    mallopt(M_ARENA_MAX, kMallocArenas);
  }
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
