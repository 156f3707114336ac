#include "platform/LinuxPlatform.h"

#include <poll.h>
#include <time.h>

#include <cstdlib>

#include "platform/TerminationSignals.h"
#include "platform/TtyModes.h"

namespace {

LinuxPlatform* live = nullptr;

// exit() from anywhere still leaves the terminals as they were found.
void RestoreAtExit() {
  if (live) live->RestoreTerminals();
  RestoreAllTtyStates();
}

int64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

}  // namespace

LinuxPlatform::LinuxPlatform(GlyphTranslator translate, int inFd, int outFd)
    : kit_(inFd, outFd, [] { return TerminationSignalled(); }),
      console_(video_, translate, inFd, outFd, "/dev/tty", CursesConsole::FossilConsoleRequested()) {
  // Before curses starts: it leaves handlers that are already set alone.
  InstallTerminationSignals();
  static bool registered = false;
  if (!registered) registered = atexit(RestoreAtExit) == 0;
  live = this;
}

LinuxPlatform::~LinuxPlatform() {
  RestoreTerminals();
  if (live == this) live = nullptr;
}

void LinuxPlatform::RestoreTerminals() {
  kit_.ClosePort();
  console_.Restore();
}

bool LinuxPlatform::TerminationRequested() { return TerminationSignalled(); }

void LinuxPlatform::FlushAndDraw() {
  kit_.Flush();
  console_.Refresh();
}

void LinuxPlatform::Sleep(int milliseconds) {
  FlushAndDraw();
  int64_t deadline = MonotonicMs() + milliseconds;
  pollfd wake{TerminationWakeFd(), POLLIN, 0};
  while (!TerminationRequested()) {
    int64_t left = deadline - MonotonicMs();
    if (left <= 0) break;
    poll(&wake, 1, static_cast<int>(left));  // EINTR: go round, the deadline holds
  }
}

void LinuxPlatform::WaitForInput(int milliseconds) {
  FlushAndDraw();
  if (TerminationRequested() || console_.HasPendingKey()) return;
  pollfd fds[3] = {
      {kit_.ReadFd(), POLLIN, 0},
      {console_.KeyFd(), POLLIN, 0},
      {TerminationWakeFd(), POLLIN, 0},
  };
  if (poll(fds, 3, milliseconds < 0 ? 0 : milliseconds) <= 0) return;
  // The sysop's terminal went away: stop drawing there rather than spin.
  if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) console_.Restore();
}
