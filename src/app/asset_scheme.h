#pragma once
// Serves the embedded page at app://localhost/ with a strict content security
// policy on every response.

#include <webkit2/webkit2.h>

namespace rz::app {

inline constexpr const char* kAppScheme = "app";
inline constexpr const char* kAppOrigin = "app://localhost";
inline constexpr const char* kAppStartUri = "app://localhost/";

// The policy sent with every file: our own origin only; WebAssembly compiled
// for the PDF and OCR workers; frames from our own blobs (printing); images
// from data and blob URLs (thumbnails, pictures the user picks); inline style
// attributes (the interface sets element styles); nothing from elsewhere.
const char* content_security_policy();

// Registers the scheme on the context, secure and CORS-enabled (module
// scripts, module workers, local storage and the clipboard need a secure,
// fetchable origin).
void register_app_scheme(WebKitWebContext* context);

// True for addresses that stay inside the application: the page's own
// origin, and the same-origin blob, about:blank and srcdoc frames it makes.
bool is_app_address(const char* uri);

}  // namespace rz::app
