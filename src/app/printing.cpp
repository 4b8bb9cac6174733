#include "app/printing.h"

#include <memory>
#include <string>

#include "app/main_window.h"

namespace rz::app {
namespace {

// The name GTK's file back end gives its one printer, in the user's language.
const char* file_printer_name() { return g_dgettext("gtk30", "Print to File"); }

// One print under way: its operation and the page's reply, answered once.
struct PrintJob {
  PrintJob(WebKitPrintOperation* op, rz::commands::CommandReply r) : operation(op), reply(std::move(r)) {}
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  WebKitPrintOperation* operation;
  rz::commands::CommandReply reply;

  ~PrintJob() {
    g_signal_handlers_disconnect_by_data(operation, this);
    g_object_unref(operation);
  }
};

void on_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  if (!job->reply.answered())
    job->reply.reject(std::string("Printing failed: ") + (error ? error->message : "unknown error"));
}

// Emitted last, after a failure too.
void on_finished(WebKitPrintOperation*, gpointer data) {
  std::unique_ptr<PrintJob> job(static_cast<PrintJob*>(data));
  if (!job->reply.answered()) job->reply.resolve("true");
}

void cancel(std::unique_ptr<PrintJob> job) {
  job->reply.resolve("false");
}

void start(std::unique_ptr<PrintJob> job) {
  g_signal_connect(job->operation, "failed", G_CALLBACK(on_failed), job.get());
  g_signal_connect(job->operation, "finished", G_CALLBACK(on_finished), job.get());
  webkit_print_operation_print(job.release()->operation);
}

// The dialog script's answer: printing to a file needs an absolute path.
void print_as_scripted(std::unique_ptr<PrintJob> job, const nlohmann::json& answer) {
  if (!answer.is_string()) return cancel(std::move(job));
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(answer.get_ref<const std::string&>().c_str(), nullptr, &error);
  if (!uri) {
    job->reply.reject(std::string("Printing failed: ") + error->message);
    g_error_free(error);
    return;
  }
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, file_printer_name());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  webkit_print_operation_set_print_settings(job->operation, settings);
  g_object_unref(settings);
  start(std::move(job));
}

struct DialogRun {
  std::unique_ptr<PrintJob> job;
  GtkWindow* parent;
};

// The print dialog runs its own loop until the user answers, so it starts
// from the main loop rather than inside the page's message.
gboolean run_print_dialog(gpointer data) {
  std::unique_ptr<DialogRun> run(static_cast<DialogRun*>(data));
  PrintJob* job = run->job.release();
  g_signal_connect(job->operation, "failed", G_CALLBACK(on_failed), job);
  g_signal_connect(job->operation, "finished", G_CALLBACK(on_finished), job);
  if (webkit_print_operation_run_dialog(job->operation, run->parent) ==
      WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
    // Nothing was printed and no signal follows.
    cancel(std::unique_ptr<PrintJob>(job));
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

void print_page(MainWindow& window, const nlohmann::json& request, rz::commands::CommandReply reply) {
  auto job = std::make_unique<PrintJob>(webkit_print_operation_new(window.view()), std::move(reply));
  if (const auto& script = window.dialog_script()) {
    print_as_scripted(std::move(job), script->answer("print", request));
    return;
  }
  g_idle_add(run_print_dialog, new DialogRun{std::move(job), window.window()});
}

}  // namespace rz::app
