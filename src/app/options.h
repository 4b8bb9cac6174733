#pragma once
// The command line. Only the automation switches mean anything; every other
// argument (a file name, say) is ignored, as the program always starts the
// same way.

#include <optional>
#include <string>

namespace rz::app {

struct Options {
  // Lets WebKitWebDriver attach to the window (end-to-end tests).
  bool automation = false;
  // With automation only: the file that answers the file and message dialogs
  // in place of the user (see dialog_script.h).
  std::optional<std::string> dialog_script;
};

Options parse_options(int argc, char** argv);

}  // namespace rz::app
