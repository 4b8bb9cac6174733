#pragma once
// plugin:webview|print: prints the page now shown, as its print style sheet
// lays it out. In normal runs WebKit's GTK print dialog asks the user first.
// In automation mode the dialog script answers instead (key "print"): a path
// prints to that PDF file through GTK's file printer without a dialog; null,
// a missing key or anything else cancels. The request is recorded like every
// other dialog's.
//
// The page asks the shell rather than calling window.print(): WebKit ignores
// window.print() in a view controlled by automation, and the answer tells
// the page when printing has ended (the page's print-only content must stay
// until then). Answers true once printed, false when cancelled; a failure
// rejects with "Printing failed: " and GTK's message.

#include <nlohmann/json.hpp>

#include "commands/dispatcher.h"

namespace rz::app {

class MainWindow;

void print_page(MainWindow& window, const nlohmann::json& request, rz::commands::CommandReply reply);

}  // namespace rz::app
