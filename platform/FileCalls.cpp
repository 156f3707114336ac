#include "platform/FileCalls.h"

#include <unistd.h>

#include <cstdio>

namespace {

FileCalls kernelCalls;
FileCalls* callsInUse = &kernelCalls;

}  // namespace

int FileCalls::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileCalls::Read(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t FileCalls::Write(int fd, const void* bytes, size_t size) { return ::write(fd, bytes, size); }
ssize_t FileCalls::ReadAt(int fd, void* buffer, size_t size, off_t offset) {
  return ::pread(fd, buffer, size, offset);
}
ssize_t FileCalls::WriteAt(int fd, const void* bytes, size_t size, off_t offset) {
  return ::pwrite(fd, bytes, size, offset);
}
int FileCalls::Truncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int FileCalls::Sync(int fd) { return ::fsync(fd); }
int FileCalls::Close(int fd) { return ::close(fd); }
int FileCalls::StatOpen(int fd, struct stat* st) { return ::fstat(fd, st); }
int FileCalls::StatPath(const char* path, struct stat* st, bool followLink) {
  return followLink ? ::stat(path, st) : ::lstat(path, st);
}
int FileCalls::StatInFolder(int folderFd, const char* name, struct stat* st) {
  return ::fstatat(folderFd, name, st, AT_SYMLINK_NOFOLLOW);
}
int FileCalls::SetLock(int fd, struct flock* lock) { return ::fcntl(fd, F_OFD_SETLK, lock); }
int FileCalls::ChangeOwner(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int FileCalls::ChangeMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileCalls::Rename(const char* from, const char* to) { return ::rename(from, to); }
int FileCalls::Unlink(const char* path) { return ::unlink(path); }
int FileCalls::UnlinkInFolder(int folderFd, const char* name) { return ::unlinkat(folderFd, name, 0); }
int FileCalls::ChangeDirectory(const char* path) { return ::chdir(path); }
char* FileCalls::CurrentDirectory(char* buffer, size_t size) { return ::getcwd(buffer, size); }
DIR* FileCalls::OpenFolder(const char* path) { return ::opendir(path); }
dirent* FileCalls::ReadFolder(DIR* folder) { return ::readdir(folder); }
int FileCalls::CloseFolder(DIR* folder) { return ::closedir(folder); }

FileCalls& CurrentFileCalls() { return *callsInUse; }

FileCallsInPlace::FileCallsInPlace(FileCalls& calls) : previous_(callsInUse) { callsInUse = &calls; }
FileCallsInPlace::~FileCallsInPlace() { callsInUse = previous_; }
