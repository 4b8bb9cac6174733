#pragma once
// What the two halves of the command bridge say to each other: the web
// process extension beside the page (web_extension/) and the window's
// handler (bridge.cpp). Byte buffers never become text on this road.
//
// The page calls window.__ROVOZIROV_NATIVE__(name, argsJson, buffers, done,
// tokens): `buffers` is an array of Uint8Array, standing in argsJson as
// {"$rovozirovBytes":i}; `tokens[i]`, when given, names the answer buffer i
// came from. The extension sends
//   message kInvokeMessage, parameters (s name, ay argsJson,
//   a(tttt) one (token, size, digest low, digest high) per buffer)
// and one memory file (memfd) per buffer of token 0, in order. A buffer of
// at least kHeldMinimum bytes goes as its token alone when the page names
// one and the buffer still has the size and digest (buffer_digest.h) that
// token was answered with; its digest is given either way (0 for smaller
// ones). The window takes a token's bytes from what it holds
// (held_buffers.h); when it no longer holds them it replies kResendMessage
// with no parameters, and the extension sends the call again with every
// buffer as a memory file.
// The window answers with
//   parameters (b resolved, ay text, a(ttttt) one (token, size, digest low,
//   digest high, base) per buffer of the answer), one memfd per buffer,
// where `text` is the result JSON (placeholders for the buffers) or the
// rejection text. Base 0: the memfd holds the whole buffer. Base i > 0: the
// answer is the call's buffer i - 1 followed by the memfd's bytes (the
// window found the answer begins with exactly that buffer's size and
// digest); the extension checks the page's buffer still has them and refuses
// the answer otherwise. Token 0: the window keeps no copy of that answer.
// The extension calls done(resolved, text, buffers, shapes), shapes[i] being
// [token, base, size], and the page joins base and tail into one buffer.
#include <cstddef>

namespace rz::app {

inline constexpr const char* kInvokeMessage = "rovozirov.invoke";
inline constexpr const char* kInvokeParameters = "(saya(tttt))";
inline constexpr const char* kAnswerParameters = "(baya(ttttt))";
inline constexpr const char* kResendMessage = "rovozirov.resend";
// Buffers below this size always travel whole: a token would save nothing.
inline constexpr std::size_t kHeldMinimum = 1 << 20;
// The function the extension gives the page's top frame.
inline constexpr const char* kNativeInvokeName = "__ROVOZIROV_NATIVE__";
// The page calls it, with no arguments, after letting go of much memory:
// the extension gives back what it can once the page has been quiet a moment.
inline constexpr const char* kNativeReleaseName = "__ROVOZIROV_RELEASE__";
// Where the window looks for the extension: beside its executable.
inline constexpr const char* kWebExtensionFolder = "web-extensions";

}  // namespace rz::app
