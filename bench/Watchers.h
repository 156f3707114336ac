#pragma once
// Watchers on the nodes' console sockets, as pawnshop-admin watch attaches:
// each reads everything its node sends, on a thread of its own, so that what
// is measured is the door's cost of being watched.
#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class Watchers {
 public:
  // perNode watchers on each of nodes 1..nodes in doorDir.
  Watchers(const std::string& doorDir, int nodes, int perNode);
  ~Watchers();
  Watchers(const Watchers&) = delete;
  Watchers& operator=(const Watchers&) = delete;

  int Connected() const { return static_cast<int>(fds_.size()); }
  // Watchers the doors still serve (not dropped, not ended).
  int Attached() const { return attached_.load(); }
  size_t Bytes() const { return bytes_.load(); }

 private:
  void Read();
  std::vector<int> fds_;
  std::atomic<int> attached_{0};
  std::atomic<size_t> bytes_{0};
  std::atomic<bool> stop_{false};
  std::thread reader_;
};
