// FOSSIL mode on Linux: the host has opened the line and hands it over as
// standard input and output. Speed and flow control are the host's.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/SerialKit.h"
#include "platform/TtyModes.h"

namespace {

bool CanRead(int flags) { return (flags & O_ACCMODE) != O_WRONLY; }
bool CanWrite(int flags) { return (flags & O_ACCMODE) != O_RDONLY; }

bool SameTerminal(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && S_ISCHR(sa.st_mode) && sa.st_rdev == sb.st_rdev;
}

// The caller's own TCP connection still speaks telnet; a Unix socket, a
// pipe or a pty carries the caller's bytes as they are.
bool IsTcpSocket(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  int type = 0;
  socklen_t typeLength = sizeof type;
  return getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
         (address.ss_family == AF_INET || address.ss_family == AF_INET6) &&
         getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) == 0 && type == SOCK_STREAM;
}

// Raw mode on a terminal line. The host's descriptor keeps its flags.
void TakeOver(int fd, int slot, bool raw) {
  termios mode;
  if (raw && SavedTtyMode(slot, mode)) {
    MakeRaw(mode);
    tcsetattr(fd, TCSANOW, &mode);
  }
}

bool IsSocket(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// An open file description of the line of our own, non-blocking: the
// host's description is shared with the BBS, and a flag set on it would
// stay after a kill. -1 for a socket (which cannot be opened again, and is
// driven with non-blocking calls instead) or when it cannot be opened.
int OwnDescription(int fd, int accessMode) {
  if (IsSocket(fd)) return -1;
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  return open(path.c_str(), accessMode | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
}

}  // namespace

void SerialKit::OpenFossil(int16_t& status) {
  int inFlags = fcntl(inFd_, F_GETFL);
  int outFlags = fcntl(outFd_, F_GETFL);
  if (inFlags < 0 || outFlags < 0 || !CanRead(inFlags) || !CanWrite(outFlags)) {
    status = 0;  // not the driver's answer: start-up ends with its message
    return;
  }
  // Both saved before either changes: the two are often one open file.
  readSlot_ = SaveTtyState(inFd_);
  if (outFd_ != inFd_) writeSlot_ = SaveTtyState(outFd_);
  TakeOver(inFd_, readSlot_, true);
  if (outFd_ != inFd_) TakeOver(outFd_, writeSlot_, !SameTerminal(inFd_, outFd_));
  int ownRead = OwnDescription(inFd_, O_RDONLY);
  int ownWrite = OwnDescription(outFd_, O_WRONLY);
  ownRead_ = ownRead >= 0;
  ownWrite_ = ownWrite >= 0;
  readFd_ = ownRead_ ? ownRead : inFd_;
  writeFd_ = ownWrite_ ? ownWrite : outFd_;
  socketRead_ = IsSocket(readFd_);
  socketWrite_ = IsSocket(writeFd_);
  modemLines_ = false;  // a hang-up shows as EOF, EIO or POLLHUP
  if (SpeaksTelnet(inFd_)) {
    telnet_.emplace();
    telnet_->Offer(output_);  // leaves with the first flush, before the probe
  }
  driver_ = Driver::Fossil;
  status = FossilReady;
  readsAtOnce_ = socketRead_ || ReadsAtOnce(readFd_);  // a socket is read with MSG_DONTWAIT
}

bool SerialKit::SpeaksTelnet(int fd) const {
  switch (telnetSetting_.Choice) {
    case TelnetChoice::On: return true;
    case TelnetChoice::Off: return false;
    case TelnetChoice::Auto: break;
  }
  return IsTcpSocket(fd);
}

// The host owns the line; what can be dropped is a modem line of a real
// serial terminal or the caller's socket. A pty or a pipe has neither.
void SerialKit::SetFossilDtr(bool on) {
  int dtr = TIOCM_DTR;
  if (isatty(writeFd_)) {
    ioctl(writeFd_, on ? TIOCMBIS : TIOCMBIC, &dtr);
    return;
  }
  struct stat st;
  if (!on && fstat(writeFd_, &st) == 0 && S_ISSOCK(st.st_mode)) shutdown(writeFd_, SHUT_RDWR);
}
