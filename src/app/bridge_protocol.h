#pragma once
// What the two halves of the command bridge say to each other: the web
// process extension beside the page (web_extension/) and the window's
// handler (bridge.cpp). Byte buffers never become text on this road.
//
// The page calls window.__ROVOZIROV_NATIVE__(name, argsJson, buffers, done):
// `buffers` is an array of Uint8Array, standing in argsJson as
// {"$rovozirovBytes":i}. The extension copies each buffer once into a memory
// file (memfd) and sends
//   message kInvokeMessage, parameters (s name, ay argsJson), one fd per buffer
// to the window. The window answers with
//   parameters (b resolved, ay text), one fd per buffer of the answer
// where `text` is the result JSON (placeholders for the buffers) or the
// rejection text. The extension reads each answer fd once into a new
// Uint8Array and calls done(resolved, text, buffers).

namespace rz::app {

inline constexpr const char* kInvokeMessage = "rovozirov.invoke";
inline constexpr const char* kInvokeParameters = "(say)";
inline constexpr const char* kAnswerParameters = "(bay)";
// The function the extension gives the page's top frame.
inline constexpr const char* kNativeInvokeName = "__ROVOZIROV_NATIVE__";
// Where the window looks for the extension: beside its executable.
inline constexpr const char* kWebExtensionFolder = "web-extensions";

}  // namespace rz::app
