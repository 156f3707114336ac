#pragma once
// One door per node number: an exclusive flock(2) on pawnshop-node<N>.lock
// in the door's folder. The kernel drops it when the process ends, however
// it ends, so a killed door leaves nothing that stops the next one.
#include <string>

// What the door learns from trying to claim its node.
enum class NodeClaim { Claimed, InUse, NoLockFile };

// The lock file's name for a node in the door's folder.
std::string NodeLockName(int node);

class NodeLock {
 public:
  NodeLock() = default;
  ~NodeLock();
  NodeLock(const NodeLock&) = delete;
  NodeLock& operator=(const NodeLock&) = delete;

  // NoLockFile: the file can neither be made nor opened (a folder the door
  // may not write, without the file): the door runs without the lock.
  NodeClaim Claim(const std::string& folder, int node);

 private:
  int fd_ = -1;
};
