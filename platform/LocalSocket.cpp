#include "platform/LocalSocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// An address for folder/name; `dirFd` is opened when the path is too long
// and must stay open while the address is used.
bool AddressFor(const std::string& folder, const std::string& name, sockaddr_un& address, int& dirFd) {
  address = {};
  address.sun_family = AF_UNIX;
  dirFd = -1;
  std::string path = folder + "/" + name;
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

}  // namespace

std::string ConsoleSocketName(int node) { return "pawnshop-node" + std::to_string(node) + ".sock"; }

int ListenInFolder(const std::string& folder, const std::string& name, ino_t& inode) {
  // Bound in a folder only this user may enter, then moved into place: no
  // one else who may write the door's folder can put a file of theirs under
  // the name it is moved from.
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

bool PeerUid(int fd, uid_t& uid) {
  ucred cred{};
  socklen_t size = sizeof(cred);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  uid = cred.uid;
  return true;
}
