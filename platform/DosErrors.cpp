// System failures in the door's error numbers, so that the error routine's
// retries (53, 70, 75) and its messages work as they were written for DOS.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/DosFiles.h"
#include "platform/FileOwners.h"

int DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return ErrorNumber::FileNotFound;
    case ENOTDIR:
    case ELOOP: return ErrorNumber::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
    case EDEADLK:
    case ENOLCK: return ErrorNumber::PermissionDenied;  // also a lock held by another copy
    case EMFILE:
    case ENFILE: return ErrorNumber::TooManyFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ErrorNumber::DiskFull;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return ErrorNumber::BadFileName;
    case EISDIR:
    case ENOTEMPTY:
    case EMLINK: return ErrorNumber::PathFileAccessError;
    case EXDEV: return ErrorNumber::RenameAcrossDisks;
    case EEXIST: return ErrorNumber::FileAlreadyExists;
    case EBADF: return ErrorNumber::BadFileNameOrNumber;
    case ENXIO:
    case ENODEV: return ErrorNumber::DeviceUnavailable;
    default: return ErrorNumber::DeviceIoError;  // EIO and whatever else the device reports
  }
}

namespace {
bool ParentMissing(const std::string& linuxPath) {
  size_t slash = linuxPath.find_last_of('/');
  if (slash == std::string::npos) return false;  // the current directory exists
  std::string parent = slash == 0 ? "/" : linuxPath.substr(0, slash);
  struct stat st;
  return stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}
}  // namespace

int DosErrorForPath(int err, const std::string& linuxPath) {
  // DOS tells a missing file (53) from a missing directory on its way (76).
  if (err == ENOENT && ParentMissing(linuxPath)) return ErrorNumber::PathNotFound;
  return DosErrorFromErrno(err);
}

namespace {
// "root's, group root, mode 0644", for a file that the door may not use.
std::string OwnerAndMode(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return {};
  return path + " is " + UserName(st.st_uid) + "'s, group " + GroupName(st.st_gid) + ", mode " + ModeText(st.st_mode);
}

// Why the system said no, and for a refusal whose the file (or, for one
// not made yet, its folder) is and whom the door runs as.
std::string Reason(int err, const std::string& linuxPath) {
  std::string reason = std::strerror(err);
  if (err != EACCES && err != EPERM) return reason;
  std::string owner = OwnerAndMode(linuxPath);
  if (owner.empty()) {
    size_t slash = linuxPath.find_last_of('/');
    owner = OwnerAndMode(slash == std::string::npos ? "." : slash == 0 ? "/" : linuxPath.substr(0, slash));
  }
  return reason + (owner.empty() ? "" : " (" + owner + "; the door runs as " + UserName(geteuid()) + ")");
}
}  // namespace

void ThrowDosError(int err, const std::string& linuxPath, const std::string& doing) {
  int number = DosErrorForPath(err, linuxPath);
  throw RuntimeError(number, "run-time error " + std::to_string(number) + " (" + linuxPath + ")",
                     (doing.empty() ? linuxPath : doing) + ": " + Reason(err, linuxPath));
}
