#pragma once
// A pseudo-terminal pair: the slave plays the line the host hands the door,
// the master plays the caller's end.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

struct PtyPair {
  int master = -1, slave = -1;
  std::string slaveName;
  PtyPair() {
    char name[128];
    winsize size{25, 80, 0, 0};
    if (openpty(&master, &slave, name, nullptr, &size) == 0) slaveName = name;
  }
  ~PtyPair() {
    CloseMaster();
    if (slave >= 0) close(slave);
  }
  void CloseMaster() {
    if (master >= 0) close(master);
    master = -1;
  }
  bool MasterReadable(int timeoutMs = 0) const {
    pollfd p{master, POLLIN, 0};
    return poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN);
  }
  // Everything the caller's end receives within the time.
  std::string ReadMaster(size_t want, int timeoutMs = 2000) const {
    std::string got;
    char buf[4096];
    while (got.size() < want && MasterReadable(timeoutMs)) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  void WriteMaster(const std::string& bytes) const {
    [[maybe_unused]] ssize_t n = write(master, bytes.data(), bytes.size());
  }
};
