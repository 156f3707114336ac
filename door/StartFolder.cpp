/*
 * Joins a relative path to the start folder as plain text, without asking the file system.
 */
#include "door/StartFolder.h"

namespace {
bool IsSeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

std::string FromStartFolder(std::string_view startFolder, std::string_view path) {
  if (startFolder.empty() || path.empty() || IsSeparator(path.front())) return std::string(path);
  std::string_view rest = path;
  while (rest.size() >= 2 && rest[0] == '.' && IsSeparator(rest[1])) rest.remove_prefix(2);
  if (rest == ".") rest = {};
  std::string folder(startFolder);
  // With "/door" as start folder, "." gives "/door", but "./" gives "/door/".
  if (!rest.empty() || IsSeparator(path.back())) {
    if (folder.back() != '/') folder += '/';
  }
  return folder + std::string(rest);
}
