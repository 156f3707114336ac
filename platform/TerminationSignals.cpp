#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/TtyModes.h"

namespace {

volatile sig_atomic_t signalled = 0;
int wakePipe[2] = {-1, -1};
bool installed = false;

void OnTermination(int) {
  int saved = errno;
  signalled = 1;
  char byte = 1;
  // Stays readable: every later wait returns at once too.
  [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
  errno = saved;
}

// What was there before, so a crash still reaches it (a sanitizer's report).
struct sigaction previous[NSIG];

// Returning re-runs the faulting instruction (abort() raises again), which
// then meets the previous disposition with the true fault details. A signal
// sent by kill() or raise() re-runs nothing: it is sent once more.
void OnCrash(int sig, siginfo_t* info, void*) {
  RestoreAllTtyStates();
  sigaction(sig, &previous[sig], nullptr);
  if (info->si_code <= 0) raise(sig);  // delivered as soon as we return
}

void Handle(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;  // no SA_RESTART: a wait in poll() returns at once
  sigaction(sig, &action, &previous[sig]);
}

void HandleWithInfo(int sig, void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  sigaction(sig, &action, &previous[sig]);
}

}  // namespace

void InstallTerminationSignals() {
  if (installed) return;
  installed = true;
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) Handle(sig, OnTermination, 0);
  Handle(SIGPIPE, SIG_IGN, 0);
  // A file-size limit (ulimit -f) is a full disk to us: EFBIG, error 61.
  Handle(SIGXFSZ, SIG_IGN, 0);
  // Every other signal whose default ends the process (SIGPROF is a profiler's).
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGQUIT, SIGXCPU,
                  SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM})
    HandleWithInfo(sig, OnCrash);
}

bool TerminationSignalled() { return signalled != 0; }

int TerminationWakeFd() { return wakePipe[0]; }
