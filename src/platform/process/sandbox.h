#pragma once
// Confining a program that reads a file from outside (LibreOffice, Chromium).
//
// A document or page can name other files and addresses: an HTML frame of
// file:///etc/passwd, a linked picture by absolute path, a style sheet or
// script on a web server. Confined, the program runs under bubblewrap in
// namespaces of its own: no network at all (not even the machine's loopback),
// a view of the file system holding only the system's programs, libraries,
// fonts and settings read-only, the files (or folders) it was given
// read-only, and the call's working folder writable; its own process
// namespace ends with it, taking every process it started along.

#include <string>
#include <vector>

namespace rz::platform {

struct Confinement {
  // Absolute folders or files the program may read besides the system's.
  std::vector<std::string> readable;
};

// Whether programs can be confined here: bubblewrap is installed and may
// create the namespaces (containers often forbid them). Found out once, by
// running it. ROVOZIROV_SANDBOX=off answers false (to test the other path).
bool sandbox_available();

// The command line that runs `program` (an absolute path) with `arguments`
// confined, through the bubblewrap at `bwrap`; `working_folder` (absolute)
// is writable and the working directory, or none when empty.
std::vector<std::string> sandbox_command(const std::string& bwrap, const Confinement& confinement,
                                         const std::string& working_folder, const std::string& program,
                                         const std::vector<std::string>& arguments);

// The bubblewrap program that sandbox_available() found working; empty when
// none did.
std::string sandbox_program();

}  // namespace rz::platform
