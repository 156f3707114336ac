#include "platform/SameTerminal.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal device behind a descriptor; /dev/tty answers with the real one.
dev_t TerminalDevice(int fd) {
  unsigned int dev = 0;
  if (isatty(fd) && ioctl(fd, TIOCGDEV, &dev) == 0) return dev;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) return st.st_rdev;
  return 0;
}

// Only the calling process's controlling terminal has a foreground process
// group to tell (TIOCGPGRP, which qemu-user passes on; TIOCGSID it does not).
bool IsControllingTerminal(int fd) { return tcgetpgrp(fd) != -1; }

}  // namespace

bool BothControllingTerminal(int a, int b) { return IsControllingTerminal(a) && IsControllingTerminal(b); }

bool SameTerminal(int a, int b) {
  dev_t da = TerminalDevice(a);
  if (da != 0 && da == TerminalDevice(b)) return true;
  return BothControllingTerminal(a, b);
}

bool TerminalIsDevice(int fd, const std::string& path) {
  struct stat st;
  dev_t device = TerminalDevice(fd);
  return device != 0 && stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device;
}
