#include "platform/LocalSocket.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/ProcessEnded.h"

namespace {

// An address for folder/name; `dirFd` is opened when the path is too long
// and must stay open while the address is used.
bool AddressFor(const std::string& folder, const std::string& name, sockaddr_un& address, int& dirFd) {
  address = {};
  address.sun_family = AF_UNIX;
  dirFd = -1;
  std::string path = folder + "/" + name;
  // The closing zero needs a byte too: with the 108 bytes Linux has here, a path of 107 characters
  // fits and one of 108 goes through /proc.
  if (path.size() >= sizeof(address.sun_path)) {
    dirFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return false;
    path = "/proc/self/fd/" + std::to_string(dirFd) + "/" + name;
    if (path.size() >= sizeof(address.sun_path)) {
      close(dirFd);
      errno = ENAMETOOLONG;
      return false;
    }
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A successful or failed close may change errno, and callers need the reason of the call that
// failed before it. Takes -1 as nothing to close.
void CloseKeepingErrno(int fd) {
  int saved = errno;
  if (fd >= 0) close(fd);
  errno = saved;
}

// A listening socket at folder/name, renamed to `target`; -1 with errno set
// when any of it fails, and then nothing is left at folder/name.
int ListenAndMove(const std::string& folder, const std::string& name, const std::string& target, ino_t& inode) {
  sockaddr_un address;
  int dirFd;
  if (!AddressFor(folder, name, address, dirFd)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  bool ok = fd >= 0;
  if (ok) {
    // Made 0600 by the mask: no chmod by name is needed afterwards.
    mode_t mask = umask(0177);
    ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    umask(mask);
  }
  std::string path = folder + "/" + name;
  struct stat st;
  ok = ok && listen(fd, 8) == 0 && lstat(path.c_str(), &st) == 0 && rename(path.c_str(), target.c_str()) == 0;
  if (!ok) {
    int saved = errno;
    unlink(path.c_str());
    errno = saved;
  }
  CloseKeepingErrno(dirFd);
  if (!ok) {
    CloseKeepingErrno(fd);
    return -1;
  }
  inode = st.st_ino;
  return fd;
}

// The process that made a private folder "<pid>.XXXXXX" (the part after
// ".<name>."); 0 for any other name.
pid_t FolderMaker(std::string_view rest) {
  size_t dot = rest.find('.');
  if (dot == 0 || dot == std::string_view::npos || rest.size() - dot - 1 != 6) return 0;
  std::string_view digits = rest.substr(0, dot);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  pid_t pid = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  return error == std::errc() && end == digits.data() + digits.size() ? pid : 0;
}

// A door killed between its bind and the move leaves its private folder,
// with the socket in it: the next door to listen there removes those of
// ended processes, its own user's only, and only the socket inside.
void RemoveLeftFolders(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = "." + name + ".";
  while (dirent* entry = readdir(dir)) {
    std::string_view found = entry->d_name;
    if (!found.starts_with(prefix)) continue;
    pid_t maker = FolderMaker(found.substr(prefix.size()));
    if (maker <= 0 || maker == getpid() || !ProcessHasEnded(maker)) continue;
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != geteuid())
      continue;
    int inner = openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0) continue;
    if (fstatat(inner, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(st.st_mode))
      unlinkat(inner, name.c_str(), 0);
    close(inner);
    // Fails, and leaves it, when anything else is inside.
    unlinkat(dirfd(dir), entry->d_name, AT_REMOVEDIR);
  }
  closedir(dir);
}

}  // namespace

std::string ConsoleSocketName(int node) { return "pawnshop-node" + std::to_string(node) + ".sock"; }

int ListenInFolder(const std::string& folder, const std::string& name, ino_t& inode) {
  // Bound in a folder only this user may enter, then moved into place: no
  // one else who may write the door's folder can put a file of theirs under
  // the name it is moved from.
  RemoveLeftFolders(folder, name);
  std::string own = folder + "/." + name + "." + std::to_string(getpid()) + ".XXXXXX";
  if (!mkdtemp(own.data())) return -1;
  int fd = ListenAndMove(own, name, folder + "/" + name, inode);
  int saved = errno;
  rmdir(own.c_str());
  errno = saved;
  return fd;
}

void RemoveSocketFile(const std::string& folder, const std::string& name, ino_t inode) {
  std::string path = folder + "/" + name;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == inode) unlink(path.c_str());
}

int ConnectInFolder(const std::string& folder, const std::string& name) {
  sockaddr_un address;
  int dirFd;
  if (!AddressFor(folder, name, address, dirFd)) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    CloseKeepingErrno(fd);
    fd = -1;
  }
  CloseKeepingErrno(dirFd);
  return fd;
}

bool PeerUid(int fd, uid_t& uid, pid_t* pid) {
  ucred cred{};
  socklen_t size = sizeof(cred);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  uid = cred.uid;
  if (pid) *pid = cred.pid;
  return true;
}
