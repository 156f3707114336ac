/*
 * Joins two sockets of this process through a short-lived listener on the loopback address. The
 * object owns both ends and closes what is still open when it goes, including a caller's end left
 * by a failed Connect.
 */
#include "LoopbackSocket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <cstring>

namespace {

socklen_t LoopbackAddress(int family, sockaddr_storage& address) {
  std::memset(&address, 0, sizeof address);
  if (family == AF_INET6) {
    auto& a = reinterpret_cast<sockaddr_in6&>(address);
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    return sizeof a;
  }
  auto& a = reinterpret_cast<sockaddr_in&>(address);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sizeof a;
}

}  // namespace

bool LoopbackSocket::Connect(int family) {
  int listener = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return false;
  sockaddr_storage address;
  socklen_t length = LoopbackAddress(family, address);  // port 0: any free one
  // getsockname reads back the port the kernel chose; connect needs it.
  bool ok = bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            listen(listener, 1) == 0 &&
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  if (ok) {
    Caller = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // This returns before accept4 is called, because the kernel completes the connection into the
    // listener's queue. One thread can therefore do both.
    ok = Caller >= 0 && connect(Caller, reinterpret_cast<sockaddr*>(&address), length) == 0;
  }
  if (ok) Door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  if (Door < 0) return false;
  // Each write of a test leaves as its own segment, as a caller types.
  int one = 1;
  setsockopt(Caller, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return true;
}

void LoopbackSocket::CloseDoorEnd() {
  if (Door >= 0) close(Door);
  // The mark keeps the destructor from closing a number that may since belong to another
  // descriptor.
  Door = -1;
}

LoopbackSocket::~LoopbackSocket() {
  CloseDoorEnd();
  if (Caller >= 0) close(Caller);
}
