#pragma once
// The command bridge between the page and the back end: the page's
// window.__ROVOZIROV__.invoke(name, args) arrives here as a script message
// with reply and goes to the command dispatcher (application commands) or to
// the shell's own commands ("plugin:..."). Answers are given on the main
// thread, whichever thread produced them.

#include <webkit2/webkit2.h>

namespace rz::app {

class MainWindow;

// Adds the bridge script (top frame, app origin only, before the page's
// scripts) and the message handler to the window's content manager.
void install_bridge(MainWindow& window, WebKitUserContentManager* content);

}  // namespace rz::app
