/*
 * Forks children that run on a terminal line and ask the kernel for a SIGKILL when their parent
 * dies. A failed fork throws in the caller. After the fork the child can report trouble only by
 * its exit code, 124 to 127, and it leaves with _exit, so the test program's exit handlers and
 * buffered output are not run a second time. ExecProgram is meant as the last call of childMain.
 */
#include "PtySpawn.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

pid_t ForkOnPty(int& master, const std::function<void()>& childMain) {
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  pid_t parent = getpid();
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(125);  // the parent died before the prctl
    childMain();
    _exit(127);
  }
  // A program started later (a tmux server, another door) must not hold the
  // line open: closing our end has to hang it up.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  return pid;
}

pid_t ForkOnLine(int line, int controllingTerminal, const std::function<void()>& childMain) {
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(125);
    // TIOCSCTTY works only for a session leader that has no controlling terminal yet, so setsid
    // comes first.
    if (setsid() < 0) _exit(124);
    if (controllingTerminal >= 0 && ioctl(controllingTerminal, TIOCSCTTY, 0) != 0) _exit(124);
    for (int fd = 0; fd <= 2; ++fd)
      if (dup2(line, fd) < 0) _exit(124);
    childMain();
    _exit(127);
  }
  return pid;
}

void ExecProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workingDirectory) {
  // The folder changes before execv, so a relative program path is looked up from
  // workingDirectory.
  if (chdir(workingDirectory.c_str()) != 0) _exit(126);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  setenv("TERM", "xterm", 1);
  execv(program.c_str(), argv.data());
  _exit(127);
}
