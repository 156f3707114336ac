/*
 * Turns a message into one line tagged with process id and node, then hands it to the syslog
 * socket or to standard error. Both routes take their text from SystemLogText, so cutting and
 * cleaning happen in one place. Each writer makes a single attempt and returns true only if the
 * whole line was taken.
 */
#include "platform/SystemLog.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
constexpr size_t kMaxMessage = 900;  // RFC 3164 keeps a datagram within 1024 bytes
// Facility times 8 plus severity: user (1) and error (3) give the 11 in "<11>".
constexpr int kUserError = 1 * 8 + 3;
}  // namespace

std::string SystemLogText(std::string_view message, int node, long pid) {
  std::string text(message.substr(0, kMaxMessage));
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and become '?'
  // too.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return "pawnshop[" + std::to_string(pid) + "]: node " + std::to_string(node) + ": " + text;
}

std::string SystemLogDatagram(std::string_view message, int node, long pid, long unixTime) {
  time_t t = static_cast<time_t>(unixTime);
  tm local{};
  char stamp[32] = "";
  if (localtime_r(&t, &local)) strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);
  return "<" + std::to_string(kUserError) + ">" + stamp + " " + SystemLogText(message, node, pid);
}

namespace {
bool SameFile(int a, int b) {
  struct stat sa, sb;
  // An inode number is unique only within its device, so both must match; a descriptor that fstat
  // rejects matches nothing.
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
}  // namespace

bool WriteStandardErrorLog(std::string_view message, int node, int lineIn, int lineOut) {
  if (SameFile(STDERR_FILENO, lineIn) || SameFile(STDERR_FILENO, lineOut)) return false;
  std::string line = SystemLogText(message, node, static_cast<long>(getpid())) + "\n";
  return write(STDERR_FILENO, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

bool WriteSystemLog(std::string_view message, int node) {
  const char* configured = getenv(SystemLogSocketVariable);
  std::string path = configured && *configured ? configured : "/dev/log";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that exactly fills sun_path is refused too, since its closing NUL needs a byte.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  std::string datagram = SystemLogDatagram(message, node, static_cast<long>(getpid()), static_cast<long>(time(nullptr)));
  bool sent = sendto(fd, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&address), sizeof address) == static_cast<ssize_t>(datagram.size());
  close(fd);
  return sent;
}
