// Short advisory locks between copies of the door on other nodes. Open-file-
// description locks: they belong to the open file, not to the process, so
// two DosFile objects conflict even within one process, and closing some
// other descriptor of the same file does not drop them.
#include <fcntl.h>
#include <time.h>

#include <cerrno>

#include "platform/DosFiles.h"
#include "platform/FileCalls.h"

namespace {

constexpr int kPollMs = 5;

struct flock Range(short type, int64_t offset, int64_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  lock.l_pid = 0;  // required by F_OFD_*
  return lock;
}

int64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

void SleepMs(int ms) {
  timespec ts{0, ms * 1000000L};
  nanosleep(&ts, nullptr);
}

}  // namespace

// Any process may hold it (the host game most likely); a classic lock says
// whose it is, another door's open-file-description lock does not.
std::string DosFile::Holder(int64_t offset, int64_t length, bool exclusive) const {
  struct flock lock = Range(exclusive ? F_WRLCK : F_RDLCK, offset, length);
  if (fcntl(fd_, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK && lock.l_pid > 0)
    return "held by another process (pid " + std::to_string(lock.l_pid) + ")";
  return "held by another process";
}

void DosFile::Lock(int64_t offset, int64_t length, bool exclusive, int boundMs) {
  // A blocking wait with a bound: poll the non-blocking form every few ms.
  int64_t deadline = MonotonicMs() + boundMs;
  while (!TryLock(offset, length, exclusive)) {
    if (MonotonicMs() >= deadline)
      throw RuntimeError(ErrorNumber::PermissionDenied, "run-time error 70 (" + path_ + " is locked)",
                         "locking " + path_ + ": " + Holder(offset, length, exclusive));
    SleepMs(kPollMs);
  }
}

bool DosFile::TryLock(int64_t offset, int64_t length, bool exclusive) {
  if (fd_ < 0) throw RuntimeError(ErrorNumber::BadFileNameOrNumber);
  while (true) {
    struct flock lock = Range(exclusive ? F_WRLCK : F_RDLCK, offset, length);
    if (CurrentFileCalls().SetLock(fd_, &lock) == 0) return true;
    int err = errno;
    if (err == EINTR) continue;
    if (err == EBADF) throw RuntimeError(ErrorNumber::BadFileMode);  // write lock on a read-only file
    if (err == EAGAIN || err == EACCES) return false;
    ThrowDosError(err, path_, "locking " + path_);
  }
}

void DosFile::Unlock(int64_t offset, int64_t length) {
  if (fd_ < 0) return;
  struct flock lock = Range(F_UNLCK, offset, length);
  while (CurrentFileCalls().SetLock(fd_, &lock) != 0) {
    if (errno != EINTR) ThrowDosError(errno, path_, "unlocking " + path_);
  }
}
