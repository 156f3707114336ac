#pragma once
// A TCP connection over the loopback interface, both ends in this process:
// the door's end as a BBS that hands over the caller's socket would give
// it, and the caller's.
#include <sys/socket.h>

struct LoopbackSocket {
  // family: AF_INET or AF_INET6. False when the family has no loopback here.
  bool Connect(int family = AF_INET);
  ~LoopbackSocket();
  void CloseDoorEnd();

  int Door = -1, Caller = -1;
};
