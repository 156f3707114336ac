#include "platform/NodeLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

std::string NodeLockName(int node) { return "pawnshop-node" + std::to_string(node) + ".lock"; }

NodeLock::~NodeLock() {
  if (fd_ >= 0) close(fd_);
}

NodeClaim NodeLock::Claim(const std::string& folder, int node) {
  if (fd_ >= 0) return NodeClaim::Claimed;
  std::string path = (folder.empty() ? "." : folder) + "/" + NodeLockName(node);
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  // flock needs no write access: a lock file left by another user still serves.
  if (fd < 0 && (errno == EACCES || errno == EPERM)) fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return NodeClaim::NoLockFile;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return NodeClaim::NoLockFile;
  }
  int locked;
  do locked = flock(fd, LOCK_EX | LOCK_NB);
  while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? NodeClaim::InUse : NodeClaim::NoLockFile;
  }
  fd_ = fd;
  return NodeClaim::Claimed;
}
