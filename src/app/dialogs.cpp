/*
 * Shows GTK file choosers and message boxes without blocking, and hands each result as JSON to a
 * callback. The show functions read their options leniently, build the dialog and put the callback
 * in a heap object passed to the response handler. That handler takes ownership, turns the
 * response into an answer, releases the dialog and only then runs the callback. File dialogs
 * answer with a path, an array of paths or null, and message boxes with "Ok" or "Cancel". All of
 * this must happen on the thread that runs GTK.
 */
#include "app/dialogs.h"

#include <cctype>
#include <memory>
#include <string>

#include "app/save_folder.h"

namespace rz::app {
namespace {

using nlohmann::json;

// A missing key, a value of another type and options that are not an object all give the empty
// string, so callers test only for empty.
std::string text_option(const json& options, const char* key) {
  if (!options.is_object()) return {};
  const auto found = options.find(key);
  return found != options.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool flag_option(const json& options, const char* key) {
  if (!options.is_object()) return false;
  const auto found = options.find(key);
  return found != options.end() && found->is_boolean() && found->get<bool>();
}

void add_filters(GtkFileChooser* chooser, const json& options) {
  if (!options.is_object()) return;
  const auto filters = options.find("filters");
  if (filters == options.end() || !filters->is_array()) return;
  for (const json& entry : *filters) {
    if (!entry.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, text_option(entry, "name").c_str());
    // Tracks whether at least one usable pattern was added. A filter without patterns matches
    // nothing and would hide the files when chosen.
    bool any = false;
    if (const auto extensions = entry.find("extensions");
        extensions != entry.end() && extensions->is_array()) {
      for (const json& extension : *extensions) {
        if (!extension.is_string()) continue;
        const std::string pattern = extension_pattern(extension.get<std::string>());
        if (pattern.empty()) continue;
        gtk_file_filter_add_pattern(filter, pattern.c_str());
        any = true;
      }
    }
    if (any) {
      gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    } else {
      // The new filter still has a floating reference that no chooser took. Sinking makes it ours,
      // and the unref then frees it.
      g_object_ref_sink(filter);
      g_object_unref(filter);
    }
  }
}

// Takes ownership of a GLib string: it is copied and then freed, and null becomes empty text.
std::string to_text(char* owned) {
  std::string text = owned ? owned : "";
  g_free(owned);
  return text;
}

// What a file dialog needs until its response arrives. It holds the reference to `native` that the
// response handler drops.
struct FileDialog {
  GtkFileChooserNative* native;
  DialogDone done;
  bool multiple;
  bool save;
};

// Takes back the state allocated in run_file_dialog, so it must run at most once per dialog. Any
// response other than accept leaves the answer null.
void on_file_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<FileDialog> pending(static_cast<FileDialog*>(data));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (pending->multiple) {
      // With multiple selection even a single path comes as an array, such as ["/a/b.pdf"]. An
      // empty selection becomes null, the same as a cancel.
      answer = json::array();
      GSList* names = gtk_file_chooser_get_filenames(chooser);
      for (GSList* item = names; item; item = item->next)
        answer.push_back(to_text(static_cast<char*>(item->data)));
      g_slist_free(names);
      if (answer.empty()) answer = nullptr;
    } else if (char* name = gtk_file_chooser_get_filename(chooser)) {
      answer = to_text(name);
      if (pending->save) remember_save_folder(answer.get<std::string>());
    }
  }
  // The callback is moved out and called last, after the chooser's reference is dropped, so it can
  // open another dialog without this one in the way.
  DialogDone done = std::move(pending->done);
  g_object_unref(pending->native);
  done(std::move(answer));
}

// Takes over the caller's reference to `native` and returns as soon as the dialog is shown. The
// answer comes later through on_file_response.
void run_file_dialog(GtkFileChooserNative* native, DialogDone done, bool multiple, bool save = false) {
  auto* pending = new FileDialog{native, std::move(done), multiple, save};
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  g_signal_connect(native, "response", G_CALLBACK(on_file_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace

// Builds a glob that ignores ASCII case by giving each letter a bracket pair: "pdf" becomes
// "*.[pP][dD][fF]" and "7z" becomes "*.7[zZ]". An empty result means the extension is unusable,
// and add_filters skips it.
std::string extension_pattern(const std::string& extension) {
  if (extension == "*") return "*";
  if (extension.empty()) return {};
  std::string pattern = "*.";
  // The unsigned type matters: bytes above 127 would be negative as plain char on many platforms,
  // which std::isalpha does not allow.
  for (const unsigned char c : extension) {
    // These characters have a meaning in globs or paths, so an extension containing one is refused
    // as a whole rather than escaped.
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '/') return {};
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

void show_open_dialog(GtkWindow* parent, const json& options, DialogDone done) {
  const bool directory = flag_option(options, "directory");
  const bool multiple = flag_option(options, "multiple");
  std::string title = text_option(options, "title");
  if (title.empty()) title = directory ? "Select Folder" : "Open File";
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      title.c_str(), parent, directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
      directory ? "_Select" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  if (!directory) add_filters(chooser, options);
  const std::string start = text_option(options, "defaultPath");
  if (!start.empty()) {
    // A folder is opened and an existing file is preselected in its folder. A path that does not
    // exist is ignored, leaving the chooser's own starting place.
    if (g_file_test(start.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, start.c_str());
    } else if (g_file_test(start.c_str(), G_FILE_TEST_EXISTS)) {
      gtk_file_chooser_set_filename(chooser, start.c_str());
    }
  }
  run_file_dialog(native, std::move(done), multiple);
}

void show_save_dialog(GtkWindow* parent, const json& options, DialogDone done) {
  std::string title = text_option(options, "title");
  if (title.empty()) title = "Save File";
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, options);
  // The suggested name is set separately from the folder because the file need not exist yet.
  const SaveProposal proposal = propose_save(text_option(options, "defaultPath"));
  gtk_file_chooser_set_current_folder(chooser, proposal.folder.c_str());
  if (!proposal.name.empty()) gtk_file_chooser_set_current_name(chooser, proposal.name.c_str());
  run_file_dialog(native, std::move(done), false, true);
}

void show_message_dialog(GtkWindow* parent, const json& args, DialogDone done) {
  const std::string kind = text_option(args, "kind");
  // Any other kind, including none, is shown as information.
  const GtkMessageType type = kind == "warning" ? GTK_MESSAGE_WARNING
                              : kind == "error" ? GTK_MESSAGE_ERROR
                                                : GTK_MESSAGE_INFO;
  const bool ok_cancel = text_option(args, "buttons") == "OkCancel";
  // The message is passed as an argument to "%s", so a percent sign in it is shown as it is and
  // not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
      ok_cancel ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s", text_option(args, "message").c_str());
  std::string title = text_option(args, "title");
  gtk_window_set_title(GTK_WINDOW(dialog), title.empty() ? "RovoziRov" : title.c_str());
  auto* pending = new DialogDone(std::move(done));
  // Closing the window sends a response other than OK, so it answers "Cancel" even when OK is the
  // only button.
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint response, gpointer data) {
                     std::unique_ptr<DialogDone> finish(static_cast<DialogDone*>(data));
                     gtk_widget_destroy(GTK_WIDGET(self));
                     (*finish)(response == GTK_RESPONSE_OK ? "Ok" : "Cancel");
                   }),
                   pending);
  gtk_widget_show(dialog);
}

}  // namespace rz::app
