/*
 * Passes file calls on to the real ones, recording a label for each and making a chosen one fail
 * or end the run. A method builds its label from the call's name and, where there is one, the last
 * part of the file's path, then hands it to Faulted, or to ClosedAnyway for closes, with a lambda
 * for the real call. Both ask Next whether the plan strikes. Opening a file or folder stores its
 * name, so that later calls on the descriptor or folder pointer can be labelled.
 */
#include "FaultyFileCalls.h"

#include <cerrno>

namespace {

// "/tmp/a/INFO.1" gives "INFO.1"; a path with no slash is returned whole, and one that ends in a
// slash gives an empty string.
std::string LastPart(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

FaultyFileCalls::FaultyFileCalls(FaultPlan plan, std::function<void()> endRun)
    : plan_(plan), endRun_(std::move(endRun)) {}

int FaultyFileCalls::Next(std::string label) {
  // Recorded before the plan is looked at, so Calls() and Labels() cover a run with no fault
  // planned too.
  labels_.push_back(std::move(label));
  if (plan_.Kind == FileFault::None) return 0;
  bool counted = plan_.Label.empty() || labels_.back() == plan_.Label;
  // The order of the tests matters: matched_ goes up only for counted calls, and no further once
  // the fault has struck. With At 2 and Label "close INFO.1", other calls pass by, the first such
  // close makes it 1 and the second is the one faulted. At 0 never strikes, as the first match
  // already counts 1.
  bool here = !faulted_ && counted && ++matched_ == plan_.At;
  faulted_ = faulted_ || here;
  switch (plan_.Kind) {
    case FileFault::EndRun:
      if (here) endRun_();
      return 0;
    case FileFault::FailOnce:
      return here ? plan_.Error : 0;
    case FileFault::FailForGood:
      // From the fault on every call fails, whatever its label: Label picks only where the failing
      // starts.
      return faulted_ ? plan_.Error : 0;
    case FileFault::None:
      break;
  }
  return 0;
}

std::string FaultyFileCalls::NameOf(int fd) const {
  auto found = names_.find(fd);
  // A descriptor that was not opened through Open is labelled by its number, such as "fd 5".
  return found == names_.end() ? "fd " + std::to_string(fd) : found->second;
}

int FaultyFileCalls::Open(const char* path, int flags, mode_t mode) {
  int fd = Faulted("open " + LastPart(path), -1, [&] { return FileCalls::Open(path, flags, mode); });
  // Only a real descriptor is stored. The kernel reuses numbers, so this may replace the name of
  // an earlier file.
  if (fd >= 0) names_[fd] = LastPart(path);
  return fd;
}

ssize_t FaultyFileCalls::Read(int fd, void* buffer, size_t size) {
  return Faulted("read " + NameOf(fd), ssize_t{-1}, [&] { return FileCalls::Read(fd, buffer, size); });
}

ssize_t FaultyFileCalls::Write(int fd, const void* bytes, size_t size) {
  return Faulted("write " + NameOf(fd), ssize_t{-1}, [&] { return FileCalls::Write(fd, bytes, size); });
}

ssize_t FaultyFileCalls::ReadAt(int fd, void* buffer, size_t size, off_t offset) {
  return Faulted("pread " + NameOf(fd), ssize_t{-1}, [&] { return FileCalls::ReadAt(fd, buffer, size, offset); });
}

ssize_t FaultyFileCalls::WriteAt(int fd, const void* bytes, size_t size, off_t offset) {
  return Faulted("pwrite " + NameOf(fd), ssize_t{-1},
                 [&] { return FileCalls::WriteAt(fd, bytes, size, offset); });
}

int FaultyFileCalls::Truncate(int fd, off_t length) {
  return Faulted("ftruncate " + NameOf(fd), -1, [&] { return FileCalls::Truncate(fd, length); });
}

int FaultyFileCalls::Sync(int fd) {
  return Faulted("fsync " + NameOf(fd), -1, [&] { return FileCalls::Sync(fd); });
}

int FaultyFileCalls::Close(int fd) {
  // Taken before the entry is erased, or the label would fall back to the number. Erasing is right
  // even when a failure is planned, since ClosedAnyway still makes the real close.
  std::string name = NameOf(fd);
  names_.erase(fd);
  return ClosedAnyway("close " + name, [&] { return FileCalls::Close(fd); });
}

int FaultyFileCalls::StatOpen(int fd, struct stat* st) {
  return Faulted("fstat " + NameOf(fd), -1, [&] { return FileCalls::StatOpen(fd, st); });
}

int FaultyFileCalls::StatPath(const char* path, struct stat* st, bool followLink) {
  return Faulted((followLink ? "stat " : "lstat ") + LastPart(path), -1,
                 [&] { return FileCalls::StatPath(path, st, followLink); });
}

int FaultyFileCalls::StatInFolder(int folderFd, const char* name, struct stat* st) {
  return Faulted("fstatat " + LastPart(name), -1, [&] { return FileCalls::StatInFolder(folderFd, name, st); });
}

int FaultyFileCalls::SetLock(int fd, struct flock* lock) {
  return Faulted("lock " + NameOf(fd), -1, [&] { return FileCalls::SetLock(fd, lock); });
}

int FaultyFileCalls::ChangeOwner(int fd, uid_t owner, gid_t group) {
  return Faulted("fchown " + NameOf(fd), -1, [&] { return FileCalls::ChangeOwner(fd, owner, group); });
}

int FaultyFileCalls::ChangeMode(int fd, mode_t mode) {
  return Faulted("fchmod " + NameOf(fd), -1, [&] { return FileCalls::ChangeMode(fd, mode); });
}

int FaultyFileCalls::Rename(const char* from, const char* to) {
  // Both names are in the label, so renaming a/x to b/y is "rename x y".
  return Faulted("rename " + LastPart(from) + " " + LastPart(to), -1, [&] { return FileCalls::Rename(from, to); });
}

int FaultyFileCalls::Unlink(const char* path) {
  return Faulted("unlink " + LastPart(path), -1, [&] { return FileCalls::Unlink(path); });
}

int FaultyFileCalls::UnlinkInFolder(int folderFd, const char* name) {
  return Faulted("unlinkat " + LastPart(name), -1, [&] { return FileCalls::UnlinkInFolder(folderFd, name); });
}

int FaultyFileCalls::ChangeDirectory(const char* path) {
  return Faulted("chdir " + LastPart(path), -1, [&] { return FileCalls::ChangeDirectory(path); });
}

char* FaultyFileCalls::CurrentDirectory(char* buffer, size_t size) {
  return Faulted("getcwd", static_cast<char*>(nullptr), [&] { return FileCalls::CurrentDirectory(buffer, size); });
}

DIR* FaultyFileCalls::OpenFolder(const char* path) {
  DIR* folder = Faulted("opendir " + LastPart(path), static_cast<DIR*>(nullptr),
                        [&] { return FileCalls::OpenFolder(path); });
  if (folder) folders_[folder] = LastPart(path);
  return folder;
}

dirent* FaultyFileCalls::ReadFolder(DIR* folder) {
  // A null result also marks the end of a folder, so a caller can tell a planned failure only by
  // errno, which it has to clear beforehand.
  return Faulted("readdir " + folders_[folder], static_cast<dirent*>(nullptr),
                 [&] { return FileCalls::ReadFolder(folder); });
}

int FaultyFileCalls::CloseFolder(DIR* folder) {
  // Copied before the erase, as in Close.
  std::string name = folders_[folder];
  folders_.erase(folder);
  return ClosedAnyway("closedir " + name, [&] { return FileCalls::CloseFolder(folder); });
}
