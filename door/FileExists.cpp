/*
 * Both checks trim the name first; a blank one counts as absent without a look at the disk.
 */
#include "door/FileExists.h"

#include <string>

#include "door/Text.h"
#include "platform/DosFiles.h"

bool FileExists(std::string_view name) {
  std::string trimmed = TrimBlanks(name);
  return !trimmed.empty() && DosFileExists(trimmed);
}

bool FileAbsent(std::string_view name) {
  std::string trimmed = TrimBlanks(name);
  return trimmed.empty() || DosFileAbsent(trimmed);
}
