#pragma once
// What the program hands the door before StartDoor: its own name and
// version, and what it was started with.
#include <string>

#include "term/CallerCharset.h"

struct DoorSetup {
  std::string DoorName{};     // 30 characters
  std::string DoorVersion{};  // 10 characters
  std::string CommandLine{};  // the program's arguments joined with single blanks
  CharsetChoice Charset = CharsetChoice::Auto;  // PAWNSHOP_CHARSET
  // How long a lock held by another process is waited for before
  // it counts as a file-access error (70) and goes to the retry.
  int LockBoundMs = 500;
};
