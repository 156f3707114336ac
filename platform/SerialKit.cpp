// What both drivers share: the receive buffer, buffered output, the carrier
// watch and closing.
#include "platform/SerialKit.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <csignal>

#include "platform/TtyModes.h"

namespace {
constexpr size_t kReadChunk = 4096;
constexpr int kWritePollMs = 1000;
// DCD is only seen by asking the device, about once a second.
constexpr int kDeviceCarrierLookMs = 1000;
}  // namespace

SerialKit::SerialKit(int inFd, int outFd, std::function<bool()> terminationRequested)
    : inFd_(inFd),
      outFd_(outFd),
      terminationRequested_(std::move(terminationRequested)) {}

SerialKit::~SerialKit() { ClosePort(); }

bool SerialKit::OpenPort(int port, int16_t& irqOrStatus, int, int, int32_t baudRate,
                         int16_t flowControl, bool fossil) {
  ClosePort();
  lost_ = raised_ = false;
  // A caller gone from a pipe or socket is EPIPE from write(2), not the end.
  signal(SIGPIPE, SIG_IGN);
  if (fossil) {
    OpenFossil(irqOrStatus);
    openNote_ = telnetSetting_.Problem;
    return true;
  }
  std::string device = DeviceFor(port);
  if (!device.empty()) return OpenDevice(device, baudRate, flowControl);
  openNote_ = "port " + std::to_string(port) + " names no serial device (" + SerialDeviceVariable + " names one)";
  return false;
}

std::string SerialKit::DeviceFor(int port) const { return namedDevice_.empty() ? DeviceForPort(port) : namedDevice_; }

std::string SerialKit::DeviceInEnvironment(int port) {
  const char* named = getenv(SerialDeviceVariable);
  return named && *named ? named : DeviceForPort(port);
}

int SerialKit::ReadFd() const { return IsOpen() && !lost_ ? readFd_ : -1; }

// A device's DCD wakes no poll (CLOCAL): it is looked at instead.
int SerialKit::CarrierLookMs() const {
  return driver_ == Driver::Direct && modemLines_ && watch_ == 2 && !lost_ ? kDeviceCarrierLookMs : 0;
}

void SerialKit::LoseCarrier() {
  lost_ = true;
  output_.clear();
}

void SerialKit::RaiseIfLost() {
  if (!lost_ || watch_ != 2 || raised_ || !handler_) return;
  raised_ = true;  // once: the handler may write to the line again
  handler_();
}

void SerialKit::CheckCarrier() {
  if (lost_ || watch_ != 2) return;
  if ((terminationRequested_ && terminationRequested_()) || !DeviceCarrier()) LoseCarrier();
}

// True when read(2) on fd answers at once with bytes, EAGAIN or the end:
// non-blocking, and a terminal that does not give 0 for "nothing yet".
bool SerialKit::ReadsAtOnce(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || !(flags & O_NONBLOCK)) return false;
  termios mode;
  if (tcgetattr(fd, &mode) != 0) return errno == ENOTTY;
  return (mode.c_lflag & ICANON) || mode.c_cc[VMIN] > 0;
}

void SerialKit::ReceiveAvailable() {
  if (lost_) return;
  // Read at once where that cannot block: EAGAIN says what poll(0) would,
  // and a look at the line costs one system call instead of two.
  pollfd p{readFd_, POLLIN, POLLIN};
  if (!readsAtOnce_ && poll(&p, 1, 0) <= 0) return;
  if (p.revents & POLLIN) {
    if (inputPos_ == input_.size()) input_.clear(), inputPos_ = 0;
    char chunk[kReadChunk];
    ssize_t n = ReadLine(chunk, sizeof chunk);
    if (n > 0) {
      std::string_view received(chunk, static_cast<size_t>(n));
      if (telnet_) telnet_->Receive(received, input_, output_);  // answers leave at the next flush
      else input_.append(received);
      return;
    }
    // EOF or EIO is the other side gone; EAGAIN and EINTR are nothing yet.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) LoseCarrier();
    return;
  }
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) LoseCarrier();
}

int SerialKit::CharWaiting() {
  if (!IsOpen()) return 0;
  CheckCarrier();
  if (inputPos_ == input_.size()) ReceiveAvailable();
  if (lost_) {
    RaiseIfLost();
    return 0;
  }
  return inputPos_ < input_.size() ? 1 : 0;
}

uint8_t SerialKit::ReadChar() {
  if (!IsOpen()) return 0;
  if (inputPos_ == input_.size()) ReceiveAvailable();
  if (inputPos_ == input_.size()) return 0;
  return static_cast<uint8_t>(input_[inputPos_++]);
}

void SerialKit::WriteText(std::string_view bytes) {
  if (!IsOpen()) return;
  CheckCarrier();
  if (!lost_) {
    if (telnet_) TelnetFilter::Escape(bytes, output_);
    else output_.append(bytes);
    if (output_.size() >= FlushThreshold) FlushOutput();
  }
  RaiseIfLost();
}

void SerialKit::Flush() {
  if (IsOpen()) FlushOutput();
}

// Waits until the line takes bytes again; false once it has stalled too long.
bool SerialKit::WaitWritable(int& stalledMs) {
  if (terminationRequested_ && terminationRequested_()) return false;  // nobody waits for us
  pollfd p{writeFd_, POLLOUT, 0};
  int r = poll(&p, 1, kWritePollMs);
  if (r < 0) return errno == EINTR;
  if (r == 0) return (stalledMs += kWritePollMs) < StallLimitMs;
  return !(p.revents & (POLLERR | POLLNVAL)) || (p.revents & POLLOUT);
}

void SerialKit::FlushOutput() {
  size_t done = 0;
  int stalledMs = 0;
  while (!lost_ && done < output_.size()) {
    ssize_t n = WriteLine(output_.data() + done, output_.size() - done);
    ++writeCalls_;
    if (n > 0) {
      done += static_cast<size_t>(n);
      stalledMs = 0;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitWritable(stalledMs)) LoseCarrier();
    } else {
      LoseCarrier();  // EPIPE, EIO, ECONNRESET: the caller is gone
    }
  }
  output_.clear();
}

// The host's socket is never made non-blocking (it is shared with the BBS):
// each call asks for it instead.
ssize_t SerialKit::ReadLine(char* bytes, size_t length) {
  return socketRead_ ? recv(readFd_, bytes, length, MSG_DONTWAIT) : read(readFd_, bytes, length);
}

ssize_t SerialKit::WriteLine(const char* bytes, size_t length) {
  return socketWrite_ ? send(writeFd_, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL) : write(writeFd_, bytes, length);
}

void SerialKit::ClosePort() {
  if (!IsOpen()) return;
  FlushOutput();
  RestoreTtyState(writeSlot_);
  RestoreTtyState(readSlot_);
  if (driver_ == Driver::Direct) close(readFd_);
  if (ownRead_) close(readFd_);
  if (ownWrite_) close(writeFd_);
  ownRead_ = ownWrite_ = socketRead_ = socketWrite_ = false;
  readSlot_ = writeSlot_ = -1;
  readFd_ = writeFd_ = -1;
  driver_ = Driver::None;
  telnet_.reset();
  input_.clear();
  inputPos_ = 0;
}

void SerialKit::SetDtr(bool on) {
  if (!IsOpen()) return;
  FlushOutput();
  if (driver_ == Driver::Direct) SetDirectDtr(on);
  else SetFossilDtr(on);
}
