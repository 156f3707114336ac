#pragma once
// A command line run by the shell, as a sysop types it, with what it printed.
#include <string>

struct ShellResult {
  int Exit = -1;  // -1 when it did not exit on its own
  std::string Out;
};
ShellResult RunShell(const std::string& command);
