#pragma once
// In automation mode the dialogs are answered from a file the test writes,
// not by a user. The file is read afresh for every dialog:
//
//   {"open": null | "path" | ["path", ...],   answer of the open dialog
//    "save": null | "path",                     answer of the save dialog
//    "message": "Ok" | "Cancel",                answer of message dialogs
//    "print": null | "path.pdf",                window.print(): prints to that PDF file
//    "record": "/path/log.jsonl"}               optional: every request is appended here,
//                                               {"kind", "request"} and, for a save, the
//                                               "proposedPath" the chooser would open with
//
// A missing file or key answers as if the user cancelled.

#include <nlohmann/json.hpp>
#include <string>

namespace rz::app {

class DialogScript {
 public:
  explicit DialogScript(std::string path) : path_(std::move(path)) {}

  // The answer for a dialog of `kind` ("open", "save", "message"), given the
  // request's arguments (recorded when the script asks for it, with the keys
  // of `noted` beside them).
  nlohmann::json answer(const std::string& kind, const nlohmann::json& request,
                        const nlohmann::json& noted = nlohmann::json::object()) const;

 private:
  std::string path_;
};

}  // namespace rz::app
