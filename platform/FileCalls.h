#pragma once
// The kernel's file calls that the DOS file services make, behind one narrow
// interface: each defaults to the system call itself, so a test can wrap them
// and fail or cut short any one of them (a full disk at the Nth write, say).
// One set serves the whole process, as the current folder and the open
// descriptors it works on do.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

class FileCalls {
 public:
  virtual ~FileCalls() = default;

  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Read(int fd, void* buffer, size_t size);
  virtual ssize_t Write(int fd, const void* bytes, size_t size);
  virtual ssize_t ReadAt(int fd, void* buffer, size_t size, off_t offset);
  virtual ssize_t WriteAt(int fd, const void* bytes, size_t size, off_t offset);
  virtual int Truncate(int fd, off_t length);
  virtual int Sync(int fd);
  virtual int Close(int fd);
  virtual int StatOpen(int fd, struct stat* st);
  // followLink: stat(2); else lstat(2).
  virtual int StatPath(const char* path, struct stat* st, bool followLink);
  virtual int StatInFolder(int folderFd, const char* name, struct stat* st);  // never follows a link
  virtual int SetLock(int fd, struct flock* lock);                            // F_OFD_SETLK
  virtual int ChangeOwner(int fd, uid_t owner, gid_t group);
  virtual int ChangeMode(int fd, mode_t mode);
  virtual int Rename(const char* from, const char* to);
  virtual int Unlink(const char* path);
  virtual int UnlinkInFolder(int folderFd, const char* name);
  virtual int ChangeDirectory(const char* path);
  virtual char* CurrentDirectory(char* buffer, size_t size);
  virtual DIR* OpenFolder(const char* path);
  virtual dirent* ReadFolder(DIR* folder);
  virtual int CloseFolder(DIR* folder);
};

// The calls in use: the kernel's, unless a FileCallsInPlace put others there.
FileCalls& CurrentFileCalls();

// Puts `calls` in use for its own lifetime, then the ones before it again.
class FileCallsInPlace {
 public:
  explicit FileCallsInPlace(FileCalls& calls);
  ~FileCallsInPlace();
  FileCallsInPlace(const FileCallsInPlace&) = delete;
  FileCallsInPlace& operator=(const FileCallsInPlace&) = delete;

 private:
  FileCalls* previous_;
};
