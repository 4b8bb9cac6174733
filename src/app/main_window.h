#pragma once
// The one window, labelled "main": a GTK window holding the web view that
// shows the embedded page, with navigation locked to the app origin.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/dialog_script.h"
#include "app/options.h"

namespace rz::app {

inline constexpr const char* kWindowTitle = "RovoziRov \u2014 Desktop PDF Suite";
inline constexpr int kStartWidth = 1360;
inline constexpr int kStartHeight = 860;
inline constexpr int kMinWidth = 960;
inline constexpr int kMinHeight = 640;

class MainWindow {
 public:
  MainWindow(WebKitWebContext* context, const Options& options);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  const std::optional<DialogScript>& dialog_script() const { return dialog_script_; }

  void show_and_load();

  // Whether the page now shown is our own (the bridge answers only then).
  bool showing_app_page() const;

  // Shell events: the page tells which events it listens to; emit() calls its
  // handlers with the payload (JSON text).
  void set_listening(const std::string& event, bool listening);
  void emit(std::string_view event, std::string_view payload_json);

  void destroy();
  void set_fullscreen(bool on);
  bool is_fullscreen() const { return fullscreen_; }

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);

  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::optional<DialogScript> dialog_script_;
  std::set<std::string> listened_;
  bool fullscreen_ = false;
  bool destroyed_ = false;
};

}  // namespace rz::app
