// The DOS services that work on names: attributes, delete, rename, chdir.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DosFiles.h"

bool DosFileExists(std::string_view dosPath) {
  std::string path = ResolvePath(dosPath);
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

void DosDelete(std::string_view dosPath) {
  std::string path = ResolvePath(dosPath);
  if (unlink(path.c_str()) != 0) ThrowDosError(errno, path, "deleting " + path);
}

void DosRename(std::string_view from, std::string_view to) {
  std::string source = ResolvePath(from);
  std::string target = ResolvePath(to);
  // rename(2) replaces the target in one step: no moment without the file.
  if (rename(source.c_str(), target.c_str()) != 0) {
    int err = errno;
    // ENOENT with the source present means the target's directory is missing.
    std::string doing = "renaming " + source + " to " + target;
    if (err == ENOENT && DosFileExists(from)) ThrowDosError(ENOTDIR, target, doing);
    ThrowDosError(err, source, doing);
  }
}

void DosChangeDirectory(std::string_view dosPath) {
  std::string path = ResolvePath(dosPath);
  if (path.empty()) throw RuntimeError(ErrorNumber::PathNotFound);
  if (chdir(path.c_str()) != 0) {
    if (errno == ENOENT)
      throw RuntimeError(ErrorNumber::PathNotFound, "run-time error 76 (" + path + ")",
                         "changing into the folder " + path + ": no such folder");
    ThrowDosError(errno, path, "changing into the folder " + path);
  }
}

std::string DosCurrentDirectory() {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer) || buffer[0] != '/') return {};
  return buffer;
}
