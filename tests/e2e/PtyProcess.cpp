/*
 * Drives a child program from one thread through the master side of a pseudo-terminal, or through
 * a line end handed over. Whatever is read joins one growing buffer, and a mark in it separates
 * text already matched from text the next wait may match. The descriptor is non-blocking, so poll
 * decides how long a read or write waits. Once the exit status is collected, exited_ keeps the pid
 * from being signalled or waited for again.
 */
#include "PtyProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "PtySpawn.h"

using namespace std::chrono;

PtyProcess::PtyProcess(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workingDirectory, const std::function<void()>& prepare) {
  pid_ = ForkOnPty(master_, [&] {
    if (prepare) prepare();
    ExecProgram(program, args, workingDirectory);
  });
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProcess::PtyProcess(pid_t pid, int lineEnd) : pid_(pid), master_(lineEnd) {
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// A child still running is killed and reaped here, so a test that stops early leaves neither a
// process nor a zombie.
PtyProcess::~PtyProcess() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  if (master_ >= 0) close(master_);
}

// True only when bytes were added; a time-out, a closed line and a read error all give false, so
// callers keep their own deadlines.
bool PtyProcess::ReadSome(int timeoutMs) {
  if (master_ < 0) return false;
  struct pollfd p {master_, POLLIN, 0};
  int r = poll(&p, 1, timeoutMs);
  if (r <= 0) return false;
  char buf[4096];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n > 0) {
    received_.append(buf, static_cast<size_t>(n));
    return true;
  }
  // EIO: the other side has closed; avoid spinning on it.
  if (n < 0 && errno == EIO) usleep(5000);
  return false;
}

// Waits in steps of 100 ms while the line is full, without reading; any other failure drops the
// rest silently.
void PtyProcess::Send(const std::string& bytes) {
  size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + off, bytes.size() - off);
    if (n > 0) {
      off += static_cast<size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      struct pollfd p {master_, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return;
    }
  }
}

void PtyProcess::SendReading(const std::string& bytes) {
  size_t off = 0;
  while (off < bytes.size() && master_ >= 0) {
    struct pollfd p {master_, POLLIN | POLLOUT, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    if (p.revents & POLLIN) ReadSome(0);
    if (!(p.revents & POLLOUT)) continue;
    ssize_t n = write(master_, bytes.data() + off, std::min<size_t>(bytes.size() - off, 4096));
    if (n > 0) off += static_cast<size_t>(n);
    else if (n < 0 && errno != EAGAIN) return;
    else ReadSome(1);  // the line is full: what the program wrote frees it
  }
}

bool PtyProcess::WaitFor(const std::string& needle, milliseconds timeout) {
  auto end = steady_clock::now() + timeout;
  for (;;) {
    // The search restarts at the mark each time, because the needle may arrive split over two
    // reads. A needle of 3 bytes found at 20 moves the mark to 23.
    size_t at = received_.find(needle, mark_);
    if (at != std::string::npos) {
      mark_ = at + needle.size();
      return true;
    }
    auto left = duration_cast<milliseconds>(end - steady_clock::now()).count();
    if (left <= 0) return false;
    ReadSome(static_cast<int>(left < 50 ? left : 50));
  }
}

void PtyProcess::ReadFor(milliseconds duration) {
  auto end = steady_clock::now() + duration;
  for (;;) {
    auto left = duration_cast<milliseconds>(end - steady_clock::now()).count();
    if (left <= 0) return;
    ReadSome(static_cast<int>(left));
  }
}

bool PtyProcess::AnswerAnsiProbe(milliseconds timeout) {
  if (!WaitFor("\x1b[6n", timeout)) return false;
  Send("\x1b[1;1R");
  return true;
}

size_t PtyProcess::Unread() const {
  int n = 0;
  if (master_ < 0 || ioctl(master_, FIONREAD, &n) != 0) return 0;
  return static_cast<size_t>(n);
}

void PtyProcess::HangUp() {
  if (master_ >= 0) {
    close(master_);
    // With -1, later reads return at once and the destructor does not close the descriptor a
    // second time.
    master_ = -1;
  }
}

void PtyProcess::Signal(int sig) {
  if (!exited_) kill(pid_, sig);
}

std::optional<int> PtyProcess::WaitExit(milliseconds timeout) {
  auto end = steady_clock::now() + timeout;
  while (!exited_) {
    pid_t r = waitpid(pid_, &status_, WNOHANG);
    if (r == pid_) {
      exited_ = true;
      break;
    }
    if (steady_clock::now() > end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      exited_ = true;
      // Set by hand because this path returns before the status is decoded below.
      signal_ = SIGKILL;
      return std::nullopt;
    }
    // Keep draining so the door never blocks on a full pty.
    if (!ReadSome(20)) usleep(2000);
  }
  // What the program wrote just before it ended is still in the pty.
  while (ReadSome(0)) {
  }
  if (WIFSIGNALED(status_)) {
    signal_ = WTERMSIG(status_);
    return std::nullopt;
  }
  return WEXITSTATUS(status_);
}

std::string PawnshopBinary() {
  const char* p = std::getenv("PAWNSHOP_BIN");
  return p ? p : "./pawnshop";
}
