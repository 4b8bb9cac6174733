#include "app/options.h"

#include <string_view>

namespace rz::app {

Options parse_options(int argc, char** argv) {
  Options options;
  constexpr std::string_view kDialogScript = "--dialog-script=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--automation") {
      options.automation = true;
    } else if (arg.starts_with(kDialogScript)) {
      options.dialog_script = std::string(arg.substr(kDialogScript.size()));
    }
  }
  // A dialog script without automation would let a file decide what the
  // user "chose": it is honoured only together with --automation.
  if (!options.automation) options.dialog_script.reset();
  return options;
}

}  // namespace rz::app
