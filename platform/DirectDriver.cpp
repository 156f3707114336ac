// Direct mode: the kit drives a serial device itself, through termios.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/SerialKit.h"
#include "platform/TtyModes.h"

namespace {

struct Rate {
  int32_t baud;
  speed_t code;
};

constexpr Rate kRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// The comparison is strict, so a tie keeps the earlier, slower rate: 14400 is 4800 away from both
// 9600 and 19200 and gets 9600. The 64-bit subtraction cannot overflow for any 32-bit speed.
speed_t NearestRate(int32_t baud) {
  const Rate* best = &kRates[0];
  for (const Rate& r : kRates)
    if (std::llabs(int64_t{r.baud} - baud) < std::llabs(int64_t{best->baud} - baud)) best = &r;
  return best->code;
}

// 8N1, the speed, and the handshake: 0 none, 1 XON/XOFF, 2 RTS/CTS, else both.
void SetLine(termios& mode, int32_t baudRate, int16_t flowControl) {
  MakeRaw(mode);
  mode.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
  mode.c_cflag |= CS8 | CREAD | CLOCAL;  // carrier is watched through DCD, not by the kernel
  // Both handshakes are cleared first, so a setting inherited from the device's earlier mode does
  // not survive a flowControl of 0.
  mode.c_iflag &= ~(IXON | IXOFF);
  if (flowControl == 1 || flowControl > 2 || flowControl < 0) mode.c_iflag |= IXON | IXOFF;
  if (flowControl >= 2 || flowControl < 0) mode.c_cflag |= CRTSCTS;
  // With a speed of 0 or less the device keeps the one it already had.
  if (baudRate > 0) {
    cfsetispeed(&mode, NearestRate(baudRate));
    cfsetospeed(&mode, NearestRate(baudRate));
  }
}

}  // namespace

// A port is named by its number or its address, so 2 and 0x2F8 both give /dev/ttyS1; anything else
// gives an empty path.
std::string SerialKit::DeviceForPort(int port) {
  switch (port) {
    case 1: case 0x3F8: return "/dev/ttyS0";
    case 2: case 0x2F8: return "/dev/ttyS1";
    case 3: case 0x3E8: return "/dev/ttyS2";
    case 4: case 0x2E8: return "/dev/ttyS3";
    default: return {};
  }
}

bool SerialKit::OpenDevice(const std::string& path, int32_t baudRate, int16_t flowControl) {
  ClosePort();
  lost_ = raised_ = false;
  openNote_.clear();
  // O_NONBLOCK: a device waiting for carrier must not stall the open.
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return RefuseDevice(path, std::strerror(errno), -1, -1);
  // The state is saved before any change, so a refusal further down can put it back.
  int slot = isatty(fd) ? SaveTtyState(fd) : -1;
  termios mode;
  if (!SavedTtyMode(slot, mode)) return RefuseDevice(path, "not a terminal", fd, slot);
  SetLine(mode, baudRate, flowControl);
  if (tcsetattr(fd, TCSANOW, &mode) != 0) return RefuseDevice(path, std::strerror(errno), fd, slot);
  int bits = 0;
  // Whether the modem lines can be read is settled once here; DeviceCarrier relies on it.
  modemLines_ = ioctl(fd, TIOCMGET, &bits) == 0;
  readFd_ = writeFd_ = fd;
  readSlot_ = slot;
  driver_ = Driver::Direct;
  readsAtOnce_ = ReadsAtOnce(readFd_);
  // Needs writeFd_, so it comes after the descriptors are set.
  SetDirectDtr(true);
  return true;
}

// Takes over the descriptor and the saved state, with -1 for either that does not exist. The mode
// is restored while the descriptor is still open.
bool SerialKit::RefuseDevice(const std::string& path, const char* why, int fd, int slot) {
  openNote_ = "opening the serial device " + path + ": " + why;
  RestoreTtyState(slot);
  if (fd >= 0) close(fd);
  return false;
}

void SerialKit::SetDirectDtr(bool on) {
  int dtr = TIOCM_DTR;
  ioctl(writeFd_, on ? TIOCMBIS : TIOCMBIC, &dtr);
}

// Reports carrier whenever the lines cannot be read, so a device without them is not taken for a
// caller who hung up.
bool SerialKit::DeviceCarrier() {
  if (!modemLines_) return true;
  int bits = 0;
  if (ioctl(readFd_, TIOCMGET, &bits) != 0) return true;  // cannot tell: hang-up detection decides
  return (bits & TIOCM_CAR) != 0;
}
