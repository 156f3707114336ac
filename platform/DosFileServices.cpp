// The DOS services that work on names: attributes, delete, rename, chdir.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DosFiles.h"
#include "platform/FileCalls.h"

namespace {

// 0 when the name is there, else what the look failed with.
int LookUp(std::string_view dosPath) {
  std::string path = ResolvePath(dosPath);
  struct stat st;
  if (path.empty()) return ENOENT;
  if (CurrentFileCalls().StatPath(path.c_str(), &st, true) == 0) return 0;
  return errno != 0 ? errno : EIO;
}

}  // namespace

bool DosFileExists(std::string_view dosPath) { return LookUp(dosPath) == 0; }

bool DosFileAbsent(std::string_view dosPath) {
  const int error = LookUp(dosPath);
  return error == ENOENT || error == ENOTDIR;
}

void DosDelete(std::string_view dosPath) {
  std::string path = ResolvePath(dosPath);
  if (CurrentFileCalls().Unlink(path.c_str()) != 0) ThrowDosError(errno, path, "deleting " + path);
}

void DosRename(std::string_view from, std::string_view to) {
  std::string source = ResolvePath(from);
  std::string target = ResolvePath(to);
  // rename(2) replaces the target in one step: no moment without the file.
  if (CurrentFileCalls().Rename(source.c_str(), target.c_str()) != 0) {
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
  if (CurrentFileCalls().ChangeDirectory(path.c_str()) != 0) {
    if (errno == ENOENT)
      throw RuntimeError(ErrorNumber::PathNotFound, "run-time error 76 (" + path + ")",
                         "changing into the folder " + path + ": no such folder");
    ThrowDosError(errno, path, "changing into the folder " + path);
  }
}

std::string DosCurrentDirectory() {
  char buffer[PATH_MAX];
  if (!CurrentFileCalls().CurrentDirectory(buffer, sizeof buffer) || buffer[0] != '/') return {};
  return buffer;
}
