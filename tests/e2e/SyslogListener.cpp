/*
 * Catches log datagrams without a thread: they queue in the socket until Received drains them.
 * Construct it before starting the door, which copies the environment at its start.
 */
#include "SyslogListener.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/SystemLog.h"

SyslogListener::SyslogListener(const std::string& folder) : path_(folder + "/syslog.sock") {
  fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Equal length is refused too, as the path's closing zero byte needs room.
  if (fd_ < 0 || path_.size() >= sizeof address.sun_path) throw std::runtime_error("no syslog socket " + path_);
  std::strcpy(address.sun_path, path_.c_str());
  if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || chmod(path_.c_str(), 0666) != 0)
    throw std::runtime_error("cannot bind " + path_);
  setenv(SystemLogSocketVariable, path_.c_str(), 1);
}

SyslogListener::~SyslogListener() {
  unsetenv(SystemLogSocketVariable);
  if (fd_ >= 0) close(fd_);
  unlink(path_.c_str());
}

std::vector<std::string> SyslogListener::Received() {
  char buffer[4096];
  ssize_t n;
  while ((n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) received_.emplace_back(buffer, static_cast<size_t>(n));
  return received_;
}
