#pragma once
// The kernel's file calls, counted, with one of them faulted as a plan says:
// the Nth fails with an errno (once, or that one and every later one), or
// the run ends there as if the process were killed before it. Every call
// gets a label ("write INFO$$$$.1.123"), so a test can say where it was.
#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/FileCalls.h"

enum class FileFault { None, FailOnce, FailForGood, EndRun };

struct FaultPlan {
  FileFault Kind = FileFault::None;
  int At = 0;     // the call faulted, from 1
  int Error = 0;  // errno for the failures
  // When set, At counts only the calls of this label ("close INFO.1").
  std::string Label;
};

class FaultyFileCalls : public FileCalls {
 public:
  // endRun is called in place of call number plan.At under EndRun; it must not return.
  FaultyFileCalls(FaultPlan plan, std::function<void()> endRun);

  int Calls() const { return static_cast<int>(labels_.size()); }
  const std::vector<std::string>& Labels() const { return labels_; }

  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t Read(int fd, void* buffer, size_t size) override;
  ssize_t Write(int fd, const void* bytes, size_t size) override;
  ssize_t ReadAt(int fd, void* buffer, size_t size, off_t offset) override;
  ssize_t WriteAt(int fd, const void* bytes, size_t size, off_t offset) override;
  int Truncate(int fd, off_t length) override;
  int Sync(int fd) override;
  int Close(int fd) override;
  int StatOpen(int fd, struct stat* st) override;
  int StatPath(const char* path, struct stat* st, bool followLink) override;
  int StatInFolder(int folderFd, const char* name, struct stat* st) override;
  int SetLock(int fd, struct flock* lock) override;
  int ChangeOwner(int fd, uid_t owner, gid_t group) override;
  int ChangeMode(int fd, mode_t mode) override;
  int Rename(const char* from, const char* to) override;
  int Unlink(const char* path) override;
  int UnlinkInFolder(int folderFd, const char* name) override;
  int ChangeDirectory(const char* path) override;
  char* CurrentDirectory(char* buffer, size_t size) override;
  DIR* OpenFolder(const char* path) override;
  dirent* ReadFolder(DIR* folder) override;
  int CloseFolder(DIR* folder) override;

 private:
  // Counts the call; 0 to make it, else the errno it fails with.
  int Next(std::string label);
  template <typename Result, typename Real>
  Result Faulted(std::string label, Result failed, Real real) {
    if (int error = Next(std::move(label))) {
      errno = error;
      return failed;
    }
    return real();
  }
  // A close that fails has still let the descriptor go, as Linux's does.
  template <typename Real>
  int ClosedAnyway(std::string label, Real real) {
    int error = Next(std::move(label));
    int result = real();
    if (error == 0) return result;
    errno = error;
    return -1;
  }
  std::string NameOf(int fd) const;

  FaultPlan plan_;
  std::function<void()> endRun_;
  std::vector<std::string> labels_;
  std::map<int, std::string> names_;  // open descriptors and the files' last parts
  std::map<const DIR*, std::string> folders_;
  int matched_ = 0;   // calls counted towards plan_.At
  bool faulted_ = false;  // plan_.At was reached
};
