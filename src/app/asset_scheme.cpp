#include "app/asset_scheme.h"

#include <memory>
#include <string>
#include <string_view>

#include "app/assets.h"

namespace rz::app {
namespace {

constexpr std::string_view kAppPrefix = "app://localhost/";

void finish_with_status(WebKitURISchemeRequest* request, int status, const char* reason) {
  GInputStream* empty = g_memory_input_stream_new();
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(empty, 0);
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, "text/plain; charset=utf-8");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", "text/plain; charset=utf-8");
  soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  // The response takes the header table over, so only the response and the stream are unreferenced
  // below.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(empty);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri || !std::string_view(uri).starts_with(kAppPrefix)) {
    finish_with_status(request, 404, "Not Found");
    return;
  }
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  // "/a%20b.js" becomes "/a b.js"; a malformed escape such as "%zz" gives null, which ends as a
  // 404 below.
  std::unique_ptr<char, decltype(&g_free)> path(g_uri_unescape_string(raw_path ? raw_path : "/", nullptr),
                                                &g_free);
  const EmbeddedAsset* asset = path ? find_page_asset(path.get()) : nullptr;
  if (!asset) {
    finish_with_status(request, 404, "Not Found");
    return;
  }
  auto bytes = expand_asset(*asset);
  if (!bytes) {
    finish_with_status(request, 500, "Internal Server Error");
    return;
  }
  // WebKit reads the stream after this function has returned, so the bytes live on the heap and
  // are deleted with the last reference to the GBytes.
  auto* held = new std::string(std::move(*bytes));
  GBytes* data = g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, held);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  // expand_asset succeeds only when the expanded length equals asset->size, so the length
  // announced here matches the stream.
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(asset->size));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, asset->media_type);
  // With a header table WebKit takes the media type from it, not from
  // set_content_type: without this line every style sheet and worker script
  // would be sniffed (or, with nosniff, refused).
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", asset->media_type);
  soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(data);
}

}  // namespace

const char* content_security_policy() {
  // Adjacent literals join into one header value, so each directive but the last must keep its ";
  // ". 'wasm-unsafe-eval' permits compiling WebAssembly without permitting eval of strings.
  return "default-src 'self'; "
         "script-src 'self' 'wasm-unsafe-eval'; "
         "worker-src 'self'; "
         "style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data: blob:; "
         "font-src 'self' data: blob:; "
         "connect-src 'self' data: blob:; "
         "media-src 'self' data: blob:; "
         "frame-src 'self' blob:; "
         "child-src 'self' blob:; "
         "object-src 'none'; "
         "base-uri 'none'; "
         "form-action 'none'; "
         "frame-ancestors 'self'";
}

void register_app_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kAppScheme, serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

bool is_app_address(const char* uri) {
  if (!uri) return false;
  const std::string_view address(uri);
  // The about: addresses must match exactly, while a blob address carries its creator's origin
  // after "blob:" and is matched by prefix.
  return address.starts_with(kAppPrefix) || address == "about:blank" || address == "about:srcdoc" ||
         address.starts_with("blob:app://localhost/");
}

}  // namespace rz::app
