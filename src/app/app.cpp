#include "app/app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "app/asset_scheme.h"
#include "app/bridge_protocol.h"
#include "app/main_window.h"
#include "app/options.h"
#include "pdf_engine/core/files.h"

namespace rz::app {
namespace {

constexpr int kStartFailure = 101;

int fail(const std::string& reason) {
  std::fprintf(stderr, "error while running RovoziRov application: %s\n", reason.c_str());
  return kStartFailure;
}

std::string child_path(const char* base, const char* leaf) {
  std::unique_ptr<char, decltype(&g_free)> path(g_build_filename(base, "rovozirov", leaf, nullptr), &g_free);
  return path.get();
}

std::string web_extensions_folder() {
  std::unique_ptr<char, decltype(&g_free)> exe(g_file_read_link("/proc/self/exe", nullptr), &g_free);
  std::unique_ptr<char, decltype(&g_free)> folder(g_path_get_dirname(exe ? exe.get() : "."), &g_free);
  std::unique_ptr<char, decltype(&g_free)> path(g_build_filename(folder.get(), kWebExtensionFolder, nullptr),
                                                &g_free);
  return path.get();
}

// The web view's data (local storage included) lives under the user's data
// folder and survives restarts; its cache under the cache folder.
WebKitWebContext* make_context() {
  const std::string data = child_path(g_get_user_data_dir(), "webview");
  const std::string cache = child_path(g_get_user_cache_dir(), "webview");
  WebKitWebsiteDataManager* manager =
      WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory",
                                               data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The page's half of the command bridge lives beside the executable.
  webkit_web_context_set_web_extensions_directory(context, web_extensions_folder().c_str());
  register_app_scheme(context);
  // Nothing is downloaded: a download the page did not mean is cancelled.
  g_signal_connect(context, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                     webkit_download_cancel(download);
                   }),
                   nullptr);
  return context;
}

// The test driver's session drives the real window: the session's one
// browsing context is the main window's web view.
void allow_automation(WebKitWebContext* context, MainWindow& window) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                     WebKitApplicationInfo* info = webkit_application_info_new();
                     webkit_application_info_set_name(info, "RovoziRov");
                     webkit_application_info_set_version(info, 0, 1, 4);
                     webkit_automation_session_set_application_info(session, info);
                     webkit_application_info_unref(info);
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer w) -> WebKitWebView* {
                                        return static_cast<MainWindow*>(w)->view();
                                      }),
                                      data);
                   }),
                   &window);
}

// A termination signal ends the program as closing the window does, so what
// runs after the event loop (removing unfinished saves) runs for it too.
void quit_on_termination_signals() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    g_unix_signal_add(
        signal,
        +[](gpointer) -> gboolean {
          gtk_main_quit();
          return G_SOURCE_REMOVE;
        },
        nullptr);
  }
}

}  // namespace

int run(int argc, char** argv) {
  // Past a file-size limit a write then fails with EFBIG, which the command
  // answers like a full disk, instead of the signal ending the program with
  // every tab's work.
  std::signal(SIGXFSZ, SIG_IGN);
  const Options options = parse_options(argc, argv);
  // GTK would otherwise read its own options from the command line.
  int gtk_argc = 1;
  char* gtk_args[] = {argv[0], nullptr};
  char** gtk_argv = gtk_args;
  if (!gtk_init_check(&gtk_argc, &gtk_argv)) {
    const char* display = g_getenv("DISPLAY");
    return fail(std::string("cannot open display: ") + (display ? display : "(DISPLAY is not set)"));
  }
  g_set_prgname("rovozirov");
  g_set_application_name("RovoziRov");

  WebKitWebContext* context = make_context();
  MainWindow window(context, options);
  if (options.automation) allow_automation(context, window);
  window.show_and_load();
  quit_on_termination_signals();
  gtk_main();
  // Jobs may still be writing: their temporary files must not stay beside the
  // user's documents.
  rz::engine::remove_pending_temporary_files();
  return 0;
}

}  // namespace rz::app
