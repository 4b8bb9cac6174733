#pragma once
// Where a save dialog opens. A default path with an absolute folder opens
// that folder when it exists (the page puts a bare name into the active
// document's folder itself). A bare name, or one whose folder is gone, goes
// into the last folder the user saved to while the program runs, else the
// user's documents folder, else the home folder: never the program's
// working folder, which means nothing to the user.

#include <string>

namespace rz::app {

struct SaveProposal {
  std::string folder;
  std::string name;  // empty when the page proposed none

  // The folder and the name joined: what the dialog shows first.
  std::string path() const;
};

SaveProposal propose_save(const std::string& default_path);

// Remembers the folder of a path chosen in a save dialog.
void remember_save_folder(const std::string& chosen_path);

}  // namespace rz::app
