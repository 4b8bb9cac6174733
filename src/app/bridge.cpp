#include "app/bridge.h"

#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/asset_scheme.h"
#include "app/bridge_protocol.h"
#include "app/bridge_script.h"
#include "app/buffer_digest.h"
#include "app/held_buffers.h"
#include "app/memory_file.h"
#include "app/main_window.h"
#include "app/shell_commands.h"
#include "commands/dispatcher.h"
#include "pdf_engine/core/files.h"

namespace rz::app {
namespace {

using rz::commands::CommandReply;
using rz::commands::CommandRequest;
using rz::commands::ReplySink;

constexpr const char* kOnlyOurPage = "Commands are accepted only from the application's own page";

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
    answer_now(reply, context, kOnlyOurPage);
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

// ---------------------------------------------------------------------------
// The native channel (bridge_protocol.h): byte buffers as memory files.

// The whole memory file as bytes, or an empty optional with a reason.
std::optional<Bytes> read_buffer(int fd, std::string& reason) {
  const auto size = memory_file_size(fd);
  if (!size) {
    reason = "is not a memory file";
    return std::nullopt;
  }
  // Room for an update a page edit appends to the document it was sent,
  // so its answer needs no second copy of the document.
  Bytes bytes;
  rz::engine::reserve_document(bytes, *size + (*size >> 8) + 65536);
  bytes.resize(*size);
  if (const int error = read_memory_file(fd, bytes.data(), bytes.size()); error != 0) {
    reason = "cannot be read: " + rz::engine::os_error_text(error);
    return std::nullopt;
  }
  return bytes;
}

// The answers the page may pass back by token: the latest few documents.
HeldBuffers& held_buffers() {
  static HeldBuffers held(3, std::size_t{1} << 30);
  return held;
}

// A buffer of the call as the extension described it.
struct CallBuffer {
  std::uint64_t size;
  Digest digest;
};

// How one buffer of an answer travels (bridge_protocol.h).
struct AnswerShape {
  std::uint64_t token = 0;
  std::uint64_t size = 0;
  Digest digest;
  std::uint64_t base = 0;
};

// The index + 1 of the longest of the call's buffers that `bytes` begins
// with (size and digest), or 0; and the digest of the whole of `bytes`.
std::pair<std::uint64_t, Digest> base_and_digest(const Bytes& bytes, const std::vector<CallBuffer>& call) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < call.size(); ++i) {
    if (call[i].size >= kHeldMinimum && call[i].size <= bytes.size()) order.push_back(i);
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return call[a].size < call[b].size; });
  BufferDigest digest;
  std::size_t done = 0;
  std::uint64_t base = 0;
  for (const std::size_t i : order) {
    digest.update(bytes.data() + done, call[i].size - done);
    done = call[i].size;
    if (digest.value() == call[i].digest) base = i + 1;
  }
  digest.update(bytes.data() + done, bytes.size() - done);
  return {base, digest.value()};
}

// One answer of the native channel on its way to the main thread; owns the
// page's message and the answer's memory files.
struct NativeAnswer {
  NativeAnswer(WebKitUserMessage* message, bool resolved, std::string text)
      : message(message), resolved(resolved), text(std::move(text)) {}
  NativeAnswer(const NativeAnswer&) = delete;
  NativeAnswer& operator=(const NativeAnswer&) = delete;
  ~NativeAnswer() {
    for (const int fd : fds) close(fd);
    g_object_unref(message);
  }

  WebKitUserMessage* message;
  bool resolved;
  std::string text;
  std::vector<int> fds;
  std::vector<AnswerShape> shapes;  // one per fd
};

void deliver_native(std::unique_ptr<NativeAnswer> answer) {
  GVariantBuilder shapes;
  g_variant_builder_init(&shapes, G_VARIANT_TYPE("a(ttttt)"));
  for (const AnswerShape& shape : answer->shapes) {
    g_variant_builder_add(&shapes, "(ttttt)", static_cast<guint64>(shape.token), static_cast<guint64>(shape.size),
                          static_cast<guint64>(shape.digest.low), static_cast<guint64>(shape.digest.high),
                          static_cast<guint64>(shape.base));
  }
  auto* text = new std::string(std::move(answer->text));
  GVariant* parameters =
      g_variant_new("(b@aya(ttttt))", answer->resolved,
                    g_variant_new_from_data(G_VARIANT_TYPE_BYTESTRING, text->data(), text->size(), TRUE,
                                            [](gpointer p) { delete static_cast<std::string*>(p); }, text),
                    &shapes);
  // The list takes the descriptors over.
  GUnixFDList* fds = g_unix_fd_list_new_from_array(answer->fds.data(), static_cast<gint>(answer->fds.size()));
  answer->fds.clear();
  webkit_user_message_send_reply(answer->message,
                                 webkit_user_message_new_with_fd_list(kInvokeMessage, parameters, fds));
  g_object_unref(fds);
}

// Answers through the reply of the page's user message. The memory files are
// written where the answer is made (for asynchronous commands a pool thread,
// so the window never waits on them); the reply is sent on the main thread.
class NativeSink : public ReplySink {
 public:
  explicit NativeSink(WebKitUserMessage* message) : message_(WEBKIT_USER_MESSAGE(g_object_ref(message))) {}
  ~NativeSink() override {
    // Not reached unanswered (CommandReply answers before it lets go), but a
    // reference must still be dropped on the main thread.
    if (message_) send(false, "The command was dropped without an answer", {});
  }

  bool takes_buffers() const override { return true; }
  void resolve(std::string json) override { send(true, std::move(json), {}); }
  void reject(std::string message) override { send(false, std::move(message), {}); }
  void resolve_with_buffers(std::string json, std::vector<Bytes> buffers) override {
    send(true, std::move(json), std::move(buffers));
  }

  // The buffers of the call, which an answer may begin with.
  void set_call_buffers(std::vector<CallBuffer> call) { call_ = std::move(call); }

  // Asks the extension to send the call again with every buffer's bytes.
  void ask_again() {
    if (WebKitUserMessage* message = std::exchange(message_, nullptr)) {
      webkit_user_message_send_reply(message, webkit_user_message_new(kResendMessage, nullptr));
      g_object_unref(message);
    }
  }

 private:
  void send(bool resolved, std::string text, std::vector<Bytes> buffers) {
    if (!message_) return;
    auto answer = std::make_unique<NativeAnswer>(std::exchange(message_, nullptr), resolved, std::move(text));
    for (Bytes& bytes : buffers) {
      AnswerShape shape;
      shape.size = bytes.size();
      std::size_t skip = 0;
      if (bytes.size() >= kHeldMinimum) {
        std::tie(shape.base, shape.digest) = base_and_digest(bytes, call_);
        if (shape.base > 0) skip = call_[shape.base - 1].size;
      }
      // Only what the page does not hold already crosses.
      const int fd = memory_file_of(bytes.data() + skip, bytes.size() - skip);
      if (fd < 0) {
        const int error = errno;
        answer->resolved = false;
        answer->text = "Cannot hand the answer to the window: " + rz::engine::os_error_text(error);
        for (const int made : answer->fds) close(made);
        answer->fds.clear();
        answer->shapes.clear();
        break;
      }
      answer->fds.push_back(fd);
      // Kept after its memory file is written: once kept, the main thread
      // may hand it to the next command at any moment.
      if (bytes.size() >= kHeldMinimum) shape.token = held_buffers().keep(std::move(bytes), shape.digest);
      Bytes().swap(bytes);  // each document leaves memory as soon as it is handed on or kept
      answer->shapes.push_back(shape);
    }
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          deliver_native(std::unique_ptr<NativeAnswer>(static_cast<NativeAnswer*>(data)));
          return G_SOURCE_REMOVE;
        },
        answer.release(), nullptr);
  }

  WebKitUserMessage* message_;
  std::vector<CallBuffer> call_;
};

gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  if (g_strcmp0(webkit_user_message_get_name(message), kInvokeMessage) != 0) return FALSE;
  auto* state = static_cast<BridgeState*>(data);
  auto native_sink = std::make_unique<NativeSink>(message);
  NativeSink* sink = native_sink.get();
  CommandReply answer(std::move(native_sink));
  if (!state->window->showing_app_page()) {
    answer.reject(kOnlyOurPage);
    return TRUE;
  }
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kInvokeParameters))) {
    answer.reject("Malformed command message");
    return TRUE;
  }
  const gchar* name_text = nullptr;
  GVariant* json_value = nullptr;
  GVariant* shapes = nullptr;
  g_variant_get(parameters, "(&s@ay@a(tttt))", &name_text, &json_value, &shapes);
  const std::string name = name_text;
  gsize json_size = 0;
  const auto* json = static_cast<const char*>(g_variant_get_fixed_array(json_value, &json_size, 1));
  std::string args(json ? json : "", json_size);
  g_variant_unref(json_value);

  // Each buffer comes as a memory file or as the token of an answer held here.
  std::vector<CallBuffer> call;
  std::vector<std::uint64_t> tokens;
  const gsize described = g_variant_n_children(shapes);
  for (gsize i = 0; i < described; ++i) {
    guint64 token = 0, size = 0, low = 0, high = 0;
    g_variant_get_child(shapes, i, "(tttt)", &token, &size, &low, &high);
    tokens.push_back(token);
    call.push_back({size, {low, high}});
  }
  g_variant_unref(shapes);
  gint fd_count = 0;
  const gint* fd_list = nullptr;
  if (GUnixFDList* fds = webkit_user_message_get_fd_list(message)) fd_list = g_unix_fd_list_peek_fds(fds, &fd_count);
  const auto malformed = [&](std::size_t i, const std::string& reason) {
    answer.reject("Malformed command message for `" + name + "`: byte buffer " + std::to_string(i) + " " + reason);
  };
  if (fd_count != std::count(tokens.begin(), tokens.end(), std::uint64_t{0})) {
    answer.reject("Malformed command message for `" + name + "`: the byte buffers do not match their descriptions");
    return TRUE;
  }
  std::vector<Bytes> buffers;
  gint next_fd = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i] != 0) {
      auto held = held_buffers().take(tokens[i], call[i].size, call[i].digest);
      if (!held) {
        // Let go, or not the bytes the page means: it sends them instead.
        sink->ask_again();
        return TRUE;
      }
      buffers.push_back(std::move(*held));
      continue;
    }
    std::string reason;
    auto bytes = read_buffer(fd_list[next_fd++], reason);
    if (!bytes) {
      malformed(i, reason);
      return TRUE;
    }
    if (bytes->size() != call[i].size) {
      malformed(i, "is not the size it was said to be");
      return TRUE;
    }
    buffers.push_back(std::move(*bytes));
  }
  sink->set_call_buffers(std::move(call));

  if (name.starts_with("plugin:")) {
    if (!buffers.empty()) {
      answer.reject("Malformed command message for `" + name + "`: shell commands take no byte buffers");
      return TRUE;
    }
    run_shell_command(*state->window, name, args, std::move(answer));
    return TRUE;
  }
  CommandRequest request{name, std::move(args), std::move(answer), std::move(buffers)};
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

  g_signal_connect_data(
      window.view(), "user-message-received", G_CALLBACK(on_user_message), new BridgeState{&window},
      [](gpointer data, GClosure*) { delete static_cast<BridgeState*>(data); }, GConnectFlags(0));
}

}  // namespace rz::app
