// System failures in the door's error numbers, so that the error routine's
// retries (53, 70, 75) and its messages work as they were written for DOS.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/DosFiles.h"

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
  const passwd* user = getpwuid(st.st_uid);
  const group* grp = getgrgid(st.st_gid);
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return path + " is " + (user ? std::string(user->pw_name) : std::to_string(st.st_uid)) + "'s, group " +
         (grp ? std::string(grp->gr_name) : std::to_string(st.st_gid)) + ", mode " + mode;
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
  const passwd* self = getpwuid(geteuid());
  std::string me = self ? self->pw_name : std::to_string(geteuid());
  return reason + (owner.empty() ? "" : " (" + owner + "; the door runs as " + me + ")");
}
}  // namespace

void ThrowDosError(int err, const std::string& linuxPath, const std::string& doing) {
  int number = DosErrorForPath(err, linuxPath);
  throw RuntimeError(number, "run-time error " + std::to_string(number) + " (" + linuxPath + ")",
                     (doing.empty() ? linuxPath : doing) + ": " + Reason(err, linuxPath));
}
