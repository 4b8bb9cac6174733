#pragma once
// The script the shell puts into the page before any of the page's own
// scripts run: the command bridge `window.__ROVOZIROV__` and the dialog
// versions of `alert` and `confirm`.

namespace rz::app {

// The name of the WebKit script message channel the bridge posts to.
inline constexpr const char* kBridgeChannel = "rovozirov";

const char* bridge_script();

}  // namespace rz::app
