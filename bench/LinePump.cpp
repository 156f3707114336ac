/*
 * Waits on many pty masters in one thread, appends each child's output to that line's buffer and
 * calls onData after each read that brought bytes. The PtyChild pointers are borrowed and must
 * outlive the pump.
 */
#include "LinePump.h"

#include <poll.h>

#include <cerrno>

LinePump::LinePump(std::vector<PtyChild*> lines)
    : lines_(std::move(lines)), received_(lines_.size()), closed_(lines_.size(), false) {}

void LinePump::RunUntil(BenchClock::time_point until, const std::function<void(size_t)>& onData,
                        const std::function<bool()>& stop) {
  std::vector<pollfd> fds;
  std::vector<size_t> which;
  for (;;) {
    if (stop && stop()) return;
    auto now = BenchClock::now();
    if (now >= until) return;
    fds.clear();
    which.clear();
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (closed_[i] || lines_[i]->Fd() < 0) continue;
      fds.push_back({lines_[i]->Fd(), POLLIN, 0});
      which.push_back(i);
    }
    auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - now);
    timespec ts{static_cast<time_t>(left.count() / 1000000000), static_cast<long>(left.count() % 1000000000)};
    int r = ppoll(fds.data(), fds.size(), &ts, nullptr);
    if (r < 0 && errno != EINTR) return;
    for (size_t f = 0; r > 0 && f < fds.size(); ++f) {
      if (!fds[f].revents) continue;
      size_t i = which[f];
      size_t n = lines_[i]->Drain(received_[i]);
      totalBytes_ += n;
      // Bytes still waiting at a hang-up are delivered first; the line closes only on a pass that
      // reads nothing.
      if (n > 0) {
        onData(i);
      } else if (fds[f].revents & (POLLHUP | POLLERR)) {
        closed_[i] = true;  // else a closed slave would wake us forever
      }
    }
  }
}
