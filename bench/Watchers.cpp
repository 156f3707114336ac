/*
 * Connects and attaches the watchers in the constructor, then lets one thread poll all the
 * sockets, count what arrives and discard it. The socket list does not change between the start of
 * that thread and its join, so it needs no lock; the counters and the stop flag are atomic.
 */
#include "Watchers.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/ConsoleShareProtocol.h"
#include "platform/LocalSocket.h"

Watchers::Watchers(const std::string& doorDir, int nodes, int perNode) {
  std::string attach = EncodeShareMessage(ShareProtocol::Attach, std::string(1, static_cast<char>(ShareProtocol::Version)));
  for (int node = 1; node <= nodes; ++node) {
    for (int i = 0; i < perNode; ++i) {
      int fd = ConnectInFolder(doorDir, ConsoleSocketName(node));
      // A watcher that cannot connect or attach is skipped, so Connected() may be below nodes *
      // perNode.
      if (fd < 0) continue;
      if (send(fd, attach.data(), attach.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(attach.size())) {
        close(fd);
        continue;
      }
      fds_.push_back(fd);
    }
  }
  // Set before the thread starts, because Read counts it down.
  attached_ = static_cast<int>(fds_.size());
  reader_ = std::thread([this] { Read(); });
}

Watchers::~Watchers() {
  // The reader must have ended before the sockets are closed, or it could poll descriptors already
  // closed; it sees the flag within about 100 ms.
  stop_ = true;
  reader_.join();
  for (int fd : fds_)
    if (fd >= 0) close(fd);
}

void Watchers::Read() {
  std::vector<pollfd> fds;
  for (int fd : fds_) fds.push_back({fd, POLLIN, 0});
  char buffer[16384];
  while (!stop_) {
    if (poll(fds.data(), fds.size(), 100) <= 0) continue;
    for (auto& p : fds) {
      if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        bytes_ += static_cast<size_t>(n);
      } else if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        // poll ignores negative descriptors. Only this local copy is marked, so the destructor
        // still closes the socket.
        p.fd = -1;  // dropped by its door, or the door ended
        --attached_;
      }
    }
  }
}
