#pragma once
// One door per node number: an exclusive flock(2) on the node's own
// configuration file (BRIMOX<N>.DAT), opened to read. The door reads that
// file to start at all, so the lock can always be taken where the door can
// run, and nothing left at another path (a folder, a FIFO, a link, another
// user's file) can turn the rule off or lock the node's user out. The
// kernel drops it when the process ends, however it ends.
#include <string>

enum class NodeClaim { Claimed, InUse, Unavailable };

class NodeLock {
 public:
  NodeLock() = default;
  ~NodeLock();
  NodeLock(const NodeLock&) = delete;
  NodeLock& operator=(const NodeLock&) = delete;

  // Unavailable: the file at `path` could not be opened or locked (it went
  // between the door's read and this); `why` then says so, naming it.
  NodeClaim Claim(const std::string& path, std::string* why);

 private:
  int fd_ = -1;
};
