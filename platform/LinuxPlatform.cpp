#include "platform/LinuxPlatform.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/SystemLog.h"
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
    : lineIn_(inFd),
      lineOut_(outFd),
      kit_(inFd, outFd, [] { return TerminationSignalled(); }),
      console_(video_, translate, inFd, outFd, "/dev/tty", CursesConsole::FossilConsoleRequested()) {
  kit_.ChooseTelnet(ReadTelnetSetting(getenv(TelnetVariable)));
  if (const char* device = getenv(SerialKit::SerialDeviceVariable)) kit_.NameDevice(device);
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
  watched_.Restore();
}

std::string LinuxPlatform::ShareConsole(const std::string& doorFolder, int node) {
  return share_.Open(doorFolder, node) ? std::string() : share_.Problem();
}

void LinuxPlatform::DescribeNode(std::string_view caller, int minutesLeft) {
  share_.Describe(caller, minutesLeft);
}

int LinuxPlatform::PollWithShare(pollfd* more, int count, int milliseconds) {
  constexpr int kOwn = 3;  // the termination pipe and at most two more
  pollfd fds[kOwn + ConsoleShare::MaxPollFds];
  int n = 0;
  fds[n++] = {TerminationWakeFd(), POLLIN, 0};
  for (int i = 0; i < count && n < kOwn; ++i) fds[n++] = more[i];
  int shared = share_.PollFds(fds + n, ConsoleShare::MaxPollFds);
  // A client that asks nothing is let go in its time, not at the next minute.
  int deadline = share_.MsToNextDeadline();
  if (deadline >= 0 && (milliseconds < 0 || deadline < milliseconds)) milliseconds = deadline;
  int ready = poll(fds, static_cast<nfds_t>(n + shared), milliseconds);
  for (int i = 0; i + 1 < n; ++i) more[i].revents = fds[1 + i].revents;
  // Also on a time-out: a client that never asked anything is let go.
  if (shared > 0) share_.Service(fds + n, ready > 0 ? shared : 0);
  return ready;
}

void LinuxPlatform::LogToSystem(std::string_view message, int node) {
  if (!WriteSystemLog(message, node)) static_cast<void>(WriteStandardErrorLog(message, node, lineIn_, lineOut_));
}

void LinuxPlatform::TellOperator(std::string_view text) {
  std::string line = "pawnshop: " + std::string(text) + "\n";
  // Standard error may be closed (a placeholder) or gone: nothing to do then.
  if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
  }
}

bool LinuxPlatform::TerminationRequested() { return TerminationSignalled(); }

void LinuxPlatform::FlushAndDraw() {
  kit_.Flush();
  watched_.Refresh();
}

void LinuxPlatform::Sleep(int milliseconds) {
  FlushAndDraw();
  int64_t deadline = MonotonicMs() + milliseconds;
  while (!TerminationRequested()) {
    int64_t left = deadline - MonotonicMs();
    if (left <= 0) break;
    // EINTR: go round, the deadline holds. Watchers are served meanwhile;
    // their keys wait for the door's next look at the keyboard.
    PollWithShare(nullptr, 0, static_cast<int>(left));
  }
}

InputReady LinuxPlatform::WaitForInput(int milliseconds) {
  FlushAndDraw();
  if (TerminationRequested()) return {};
  // Found gone by the flush: the next look raises it, with no sleep first.
  if (kit_.IsOpen() && kit_.ReadFd() < 0) return {.Line = true};
  if (console_.HasPendingKey() || share_.HasKey() || share_.HasChatKey()) return {.Keyboard = true};
  pollfd fds[2] = {
      {kit_.ReadFd(), POLLIN, 0},
      {console_.KeyFd(), POLLIN, 0},
  };
  int timeout = milliseconds < 0 ? 0 : milliseconds;
  int carrierLook = kit_.CarrierLookMs();
  bool lookForCarrier = carrierLook > 0 && carrierLook <= timeout;
  if (lookForCarrier) timeout = carrierLook;
  int ready = PollWithShare(fds, 2, timeout);
  if (ready < 0) return InputReady::Both();  // EINTR: cheaper to look than to guess
  // The sysop's terminal went away: stop drawing there rather than spin.
  if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) console_.Restore();
  return {.Line = fds[0].revents != 0 || (ready == 0 && lookForCarrier),
          .Keyboard = (fds[1].revents & POLLIN) != 0 || share_.HasKey() || share_.HasChatKey()};
}
