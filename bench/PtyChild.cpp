/*
 * Owns a child process and the master side of its pty: the constructor forks, Send and Drain move
 * bytes, and HangUp, Reap and Kill end it. Pids are also listed in gChildren, so that a signal or
 * the watchdog's alarm can kill the children from inside a handler. StopAll gives a whole group
 * one shared grace period before killing.
 */
#include "PtyChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <thread>

#include "PtySpawn.h"

namespace {

// Fixed table so the signal handler can walk it without locks.
constexpr size_t kMaxChildren = 512;
// Zero marks a free slot; with all slots taken, a further pid is not listed.
std::array<std::atomic<pid_t>, kMaxChildren> gChildren{};

void ListChild(pid_t pid) {
  for (auto& slot : gChildren) {
    // A failed exchange overwrites empty with the slot's pid, so it is reset for each slot.
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, pid)) return;
  }
}

void UnlistChild(pid_t pid) {
  for (auto& slot : gChildren) {
    pid_t mine = pid;
    if (slot.compare_exchange_strong(mine, 0)) return;
  }
}

void OnFatalSignal(int sig) {
  // Only calls allowed in a signal handler are used here: kill, write and _exit, no stdio.
  KillAllChildren();
  const char* text = sig == SIGALRM ? "pawnshop-bench: time limit reached, children killed\n"
                                    : "pawnshop-bench: interrupted, children killed\n";
  ssize_t ignored = write(2, text, __builtin_strlen(text));
  (void)ignored;
  _exit(2);
}

}  // namespace

void KillAllChildren() {
  for (auto& slot : gChildren) {
    pid_t pid = slot.load();
    // kill with pid 0 would signal the bench's own process group.
    if (pid > 0) kill(pid, SIGKILL);
  }
}

void ArmWatchdog(unsigned seconds) {
  signal(SIGALRM, OnFatalSignal);
  signal(SIGINT, OnFatalSignal);
  signal(SIGTERM, OnFatalSignal);
  // Writing to a closed pipe then returns an error instead of ending the bench.
  signal(SIGPIPE, SIG_IGN);
  alarm(seconds);
}

PtyChild::PtyChild(const std::function<void()>& childMain) {
  pid_ = ForkOnPty(master_, childMain);
  ListChild(pid_);
  // Lets Drain read until nothing is left without blocking.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyChild::~PtyChild() {
  HangUp();
  Kill();
}

bool PtyChild::Send(std::string_view bytes) {
  size_t off = 0;
  while (off < bytes.size() && master_ >= 0) {
    ssize_t n = write(master_, bytes.data() + off, bytes.size() - off);
    if (n > 0) {
      off += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      struct pollfd p {master_, POLLOUT, 0};
      // Waits up to 100 ms for room, then tries the rest again; only another kind of error gives
      // up.
      poll(&p, 1, 100);
    } else {
      return false;
    }
  }
  return off == bytes.size();
}

size_t PtyChild::Drain(std::string& into) {
  size_t total = 0;
  char buf[8192];
  while (master_ >= 0) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;  // EAGAIN: nothing more; EIO: the slave side is closed
    into.append(buf, static_cast<size_t>(n));
    total += static_cast<size_t>(n);
  }
  return total;
}

bool PtyChild::Reap(bool block) {
  if (reaped_) return true;
  int status = 0;
  pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  // ECHILD means there is nothing left to wait for, so it counts as reaped. The pid must leave the
  // table now, since the kernel may give it to another process.
  if (r == pid_ || (r < 0 && errno == ECHILD)) {
    reaped_ = true;
    UnlistChild(pid_);
  }
  return reaped_;
}

void PtyChild::HangUp() {
  if (master_ >= 0) {
    close(master_);
    master_ = -1;
  }
}

void PtyChild::Kill() {
  if (pid_ <= 0 || reaped_) return;
  kill(pid_, SIGKILL);
  Reap(true);
}

void StopAll(const std::vector<PtyChild*>& children, std::chrono::milliseconds grace) {
  for (auto* c : children) c->HangUp();
  auto end = std::chrono::steady_clock::now() + grace;
  for (;;) {
    bool all = true;
    // Reap stands before && so that each child is polled on every pass, even after one was found
    // running.
    for (auto* c : children) all = c->Reap(false) && all;
    if (all || std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (auto* c : children) c->Kill();
}
