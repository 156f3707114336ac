/*
 * Runs a ConsoleShare over a VideoMemory inside this process, changes every row for each update
 * and adds up the CPU time of publishing and serving it. Watchers reads the other ends on its own
 * thread, and its byte count gives the traffic per update.
 */
#include "ShareCost.h"

#include <poll.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "Watchers.h"
#include "platform/ConsoleShare.h"

namespace {

// The clock counts the calling thread alone, which keeps the watchers' reader thread out of the
// figure.
double ThreadCpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// One pass that does not block: poll has a timeout of 0, and Service is given a count of 0 when
// nothing is ready or poll fails.
void Serve(ConsoleShare& share) {
  pollfd fds[ConsoleShare::MaxPollFds];
  int n = share.PollFds(fds, ConsoleShare::MaxPollFds);
  int ready = poll(fds, static_cast<nfds_t>(n), 0);
  share.Service(fds, ready > 0 ? n : 0);
}

}  // namespace

ShareCostFigures MeasureShareCost(int watchers, int updates) {
  ShareCostFigures f;
  f.Watchers = watchers;
  f.Updates = updates;
  char name[] = "/tmp/pawnshop-bench-share-XXXXXX";
  std::string folder = mkdtemp(name);
  {
    // This block ends before the folder is removed, so the clients and then the share are
    // destroyed first.
    VideoMemory video;
    ConsoleShare share(video);
    if (!share.Open(folder, 1)) return f;
    std::optional<Watchers> clients;
    if (watchers > 0) clients.emplace(folder, 1, watchers);
    // Connections are served from this same thread, so it must keep calling Serve while they
    // attach; it gives up after 200 passes of about 1 ms.
    for (int i = 0; i < 200 && share.Watchers() < watchers; ++i) {
      Serve(share);
      usleep(1000);
    }
    // Bytes received while attaching are left out of the traffic per update.
    size_t before = clients ? clients->Bytes() : 0;
    double cpu = 0;
    for (int u = 0; u < updates; ++u) {
      // Update 27 puts 'b' in column 28. A column comes round again after 80 updates, when the
      // letter has moved on by two, so every Put changes its cell.
      for (int row = 1; row <= VideoMemory::Rows; ++row) video.Put(row, 1 + u % 80, static_cast<uint8_t>('a' + u % 26), 7);
      double start = ThreadCpuMs();
      share.Publish();
      Serve(share);
      cpu += ThreadCpuMs() - start;
      usleep(200);  // a redraw a fraction of a millisecond apart at most: far faster than a door's
    }
    // Gives the reader thread time to take in the last updates before its bytes are counted.
    usleep(100 * 1000);
    f.CpuPerUpdateMs = cpu / updates;
    if (clients && watchers > 0) {
      f.BytesPerUpdate = static_cast<double>(clients->Bytes() - before) / watchers / updates;
      f.StillAttached = clients->Attached();
    }
  }
  std::filesystem::remove_all(folder);
  return f;
}

std::string DescribeShareCost(const ShareCostFigures& f) {
  char line[256];
  std::snprintf(line, sizeof line,
                "console share, in process: every row changed, %d updates to %d watcher(s): "
                "cpu per update %.4f ms, %.0f bytes each, %d still attached\n",
                f.Updates, f.Watchers, f.CpuPerUpdateMs, f.BytesPerUpdate, f.StillAttached);
  return line;
}
