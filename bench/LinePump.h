#pragma once
// One poll loop over the master side of many ptys: collects what each child
// writes and tells the caller which lines got bytes.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "PtyChild.h"

using BenchClock = std::chrono::steady_clock;

class LinePump {
 public:
  explicit LinePump(std::vector<PtyChild*> lines);

  // Waits for bytes until `until`; after each read calls onData(i). Returns
  // early once stop() is true (checked after every wake-up).
  void RunUntil(BenchClock::time_point until, const std::function<void(size_t)>& onData,
                const std::function<bool()>& stop = {});

  size_t Size() const { return lines_.size(); }
  PtyChild& Line(size_t i) { return *lines_[i]; }
  // Bytes since the last Clear(i).
  std::string& Received(size_t i) { return received_[i]; }
  void Clear(size_t i) { received_[i].clear(); }
  // The child closed its side (ended); the line is no longer polled.
  bool Closed(size_t i) const { return closed_[i]; }
  size_t TotalBytes() const { return totalBytes_; }

 private:
  std::vector<PtyChild*> lines_;
  std::vector<std::string> received_;
  std::vector<bool> closed_;
  size_t totalBytes_ = 0;
};
