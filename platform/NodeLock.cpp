/*
 * Takes an exclusive flock without waiting and keeps its descriptor in fd_ for the object's life,
 * since closing it would drop the lock.
 */
#include "platform/NodeLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

NodeLock::~NodeLock() {
  if (fd_ >= 0) close(fd_);
}

NodeClaim NodeLock::Claim(const std::string& path, std::string* why) {
  // A repeated claim keeps the first lock, whatever `path` now says.
  if (fd_ >= 0) return NodeClaim::Claimed;
  // flock needs no write access: read is all the door has, and all it needs.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    *why = path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return NodeClaim::Unavailable;
  }
  // O_NONBLOCK lets a FIFO's open return at once, to be refused here.
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    *why = path + " is not a plain file";
    return NodeClaim::Unavailable;
  }
  int locked;
  do locked = flock(fd, LOCK_EX | LOCK_NB);
  while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    // Saved first, as close may change errno; `why` stays unset for InUse.
    int err = errno;
    close(fd);
    if (err == EWOULDBLOCK) return NodeClaim::InUse;
    *why = "locking " + path + ": " + std::strerror(err);
    return NodeClaim::Unavailable;
  }
  fd_ = fd;
  return NodeClaim::Claimed;
}
