// DOS-style names on a case-sensitive file system: either separator, and a
// part missing as written is looked for case-insensitively in its directory.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/DosFiles.h"
#include "platform/FileCalls.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool Exists(const std::string& path) {
  struct stat st;
  return CurrentFileCalls().StatPath(path.c_str(), &st, false) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The entry of `dir` that equals `name` but for ASCII case; the
// alphabetically first when several do, so the choice is stable.
bool FindIgnoringCase(const std::string& dir, const std::string& name, std::string& found) {
  FileCalls& calls = CurrentFileCalls();
  DIR* d = calls.OpenFolder(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = calls.ReadFolder(d)) {
    if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
    if (!any || found.compare(e->d_name) > 0) found = e->d_name;
    any = true;
  }
  calls.CloseFolder(d);
  return any;
}

std::vector<std::string> SplitParts(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (IsSeparator(c)) {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

}  // namespace

std::string ResolvePath(std::string_view dosPath) {
  if (dosPath.empty()) return {};
  std::string result = IsSeparator(dosPath.front()) ? "/" : "";
  bool missing = false;  // below a missing part nothing can be found
  for (const std::string& part : SplitParts(dosPath)) {
    std::string exact = Join(result, part);
    std::string other;
    if (!missing && part != "." && part != ".." && !Exists(exact)) {
      if (FindIgnoringCase(result, part, other)) exact = Join(result, other);
      else missing = true;
    }
    result = std::move(exact);
  }
  if (IsSeparator(dosPath.back()) && result != "/") result += '/';
  return result;
}
