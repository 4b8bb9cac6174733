/*
 * Splits a wanted save path into folder and name, and fills in a folder when the path gives none
 * that exists. One process-wide string carries the last chosen folder from remember_save_folder to
 * usual_folder. It is stored unchecked and tested on disk at each proposal, so a folder deleted
 * since then is passed over.
 */
#include "app/save_folder.h"

#include <glib.h>

namespace rz::app {
namespace {

// Dialogs are shown and answered on the main thread only.
std::string& last_save_folder() {
  static std::string folder;
  return folder;
}

// Frees `text`, so pass only strings GLib has newly allocated, not ones it keeps, such as
// g_get_home_dir's.
std::string owned(char* text) {
  std::string copy = text ? text : "";
  g_free(text);
  return copy;
}

bool is_folder(const std::string& path) {
  return !path.empty() && g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
}

std::string usual_folder() {
  if (is_folder(last_save_folder())) return last_save_folder();
  if (const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS); documents && is_folder(documents))
    return documents;
  return g_get_home_dir();
}

}  // namespace

std::string SaveProposal::path() const {
  if (name.empty()) return folder;
  // Folder "/" with "a.pdf" gives "/a.pdf"; "/home/u" gives "/home/u/a.pdf".
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

SaveProposal propose_save(const std::string& default_path) {
  SaveProposal proposal;
  if (!default_path.empty()) {
    proposal.name = owned(g_path_get_basename(default_path.c_str()));
    // g_path_get_basename answers "/" for a path of slashes alone; that is no file name.
    if (proposal.name == "/" || proposal.name == ".") proposal.name.clear();
    if (g_path_is_absolute(default_path.c_str())) {
      const std::string folder = owned(g_path_get_dirname(default_path.c_str()));
      if (is_folder(folder)) proposal.folder = folder;
    }
  }
  if (proposal.folder.empty()) proposal.folder = usual_folder();
  return proposal;
}

void remember_save_folder(const std::string& chosen_path) {
  if (!g_path_is_absolute(chosen_path.c_str())) return;
  last_save_folder() = owned(g_path_get_dirname(chosen_path.c_str()));
}

}  // namespace rz::app
