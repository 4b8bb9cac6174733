#include "app/main_window.h"

#include <memory>
#include <string>

#include "app/asset_scheme.h"
#include "app/assets.h"
#include "app/bridge.h"
#include "platform/open_url.h"

namespace rz::app {
namespace {

void set_window_icon(GtkWindow* window) {
  const EmbeddedAsset* icon = find_icon_asset();
  if (!icon) return;
  const auto bytes = expand_asset(*icon);
  if (!bytes) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  // A broken icon leaves the window without one; start-up goes on.
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes->data()), bytes->size(),
                              nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
      gtk_window_set_icon(window, pixbuf);
      gtk_window_set_default_icon(pixbuf);
    }
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
}

bool is_web_link(std::string_view address) {
  return address.starts_with("http://") || address.starts_with("https://");
}

bool is_mail_address(std::string_view address) { return address.starts_with("mailto:"); }

// What the user asked for with a click leaves through the desktop's default
// handler: a web link they clicked (or opened in a new window) goes to their
// browser, a mailto: address the page opened for them to their mail program.
// The window itself never leaves the app, and nothing a script does on its
// own reaches the desktop.
void maybe_hand_to_desktop(WebKitNavigationAction* action) {
  if (!webkit_navigation_action_is_user_gesture(action)) return;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view address(uri ? uri : "");
  const bool clicked_link =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if ((is_web_link(address) && clicked_link) || is_mail_address(address)) {
    rz::platform::open_with_default_handler(std::string(address));
  }
}

}  // namespace

MainWindow::MainWindow(WebKitWebContext* context, const Options& options) {
  if (options.dialog_script) dialog_script_.emplace(*options.dialog_script);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitSettings* settings = webkit_settings_new();
#ifndef NDEBUG
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#else
  webkit_settings_set_enable_developer_extras(settings, FALSE);
#endif
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_enable_html5_local_storage(settings, TRUE);
  if (options.automation) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                       "user-content-manager", content, "is-controlled-by-automation",
                                       options.automation ? TRUE : FALSE, nullptr));
  install_bridge(*this, content);
  g_object_unref(settings);
  g_object_unref(content);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_widget_set_name(GTK_WIDGET(window_), "main");
  gtk_window_set_role(window_, "main");
  gtk_window_set_title(window_, kWindowTitle);
  gtk_window_set_default_size(window_, kStartWidth, kStartHeight);
  GdkGeometry limits{};
  limits.min_width = kMinWidth;
  limits.min_height = kMinHeight;
  gtk_window_set_geometry_hints(window_, nullptr, &limits, GDK_HINT_MIN_SIZE);
  set_window_icon(window_);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     static_cast<MainWindow*>(self)->destroyed_ = true;
                     gtk_main_quit();
                   }),
                   this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  // New windows are never made; a script's window.close() (or the test
  // driver closing its window) ends the program as the close button does.
  g_signal_connect(
      view_, "create",
      G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* { return nullptr; }),
      nullptr);
  g_signal_connect(
      view_, "close",
      G_CALLBACK(+[](WebKitWebView*, gpointer self) { static_cast<MainWindow*>(self)->destroy(); }), this);
  // The page asks for nothing that needs a permission (camera, location, ...).
  g_signal_connect(view_, "permission-request",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, gpointer) -> gboolean {
                     webkit_permission_request_deny(request);
                     return TRUE;
                   }),
                   nullptr);
}

void MainWindow::show_and_load() {
  gtk_widget_show_all(GTK_WIDGET(window_));
  webkit_web_view_load_uri(view_, kAppStartUri);
}

bool MainWindow::showing_app_page() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri && std::string_view(uri).starts_with(kAppStartUri);
}

void MainWindow::set_listening(const std::string& event, bool listening) {
  if (listening) {
    listened_.insert(event);
  } else {
    listened_.erase(event);
  }
}

void MainWindow::emit(std::string_view event, std::string_view payload_json) {
  // The event name goes in as a JSON string; the payload is JSON already.
  std::string script = "window.__ROVOZIROV__ && window.__ROVOZIROV__.__emit(";
  script += nlohmann::json(std::string(event)).dump();
  script += ", ";
  script += payload_json;
  script += ");";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void MainWindow::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  gtk_widget_destroy(GTK_WIDGET(window_));
}

void MainWindow::set_fullscreen(bool on) {
  if (on) {
    gtk_window_fullscreen(window_);
  } else {
    gtk_window_unfullscreen(window_);
  }
}

gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // The page holds the close back (to ask about unsaved changes) only while
  // it listens for the request; it then closes with plugin:window|destroy.
  if (window->listened_.contains("close-requested") && window->showing_app_page()) {
    window->emit("close-requested", "null");
    return TRUE;
  }
  return FALSE;
}

gboolean MainWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  static_cast<MainWindow*>(self)->fullscreen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (is_app_address(uri)) {
        webkit_policy_decision_use(decision);
      } else {
        // Outside addresses, dropped files (file://) and everything else.
        maybe_hand_to_desktop(action);
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      maybe_hand_to_desktop(action);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // Nothing is downloaded into the window.
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // A new page starts with no listeners.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<MainWindow*>(self)->listened_.clear();
}

}  // namespace rz::app
