#pragma once
// A child process for tests that end it with a signal: it dumps no core, and
// the parent goes on once the child has said it is ready.
#include <sys/resource.h>
#include <unistd.h>

// Runs body(readyFd) in a child; SayReady(readyFd) lets the parent go on.
// A child that returns from body exits with 2. Returns -1 on failure.
template <typename Body>
pid_t ForkReadyChild(Body body) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    close(ready[0]);
    body(ready[1]);
    _exit(2);
  }
  close(ready[1]);
  char byte;
  bool ok = child > 0 && read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  return ok ? child : -1;
}

inline void SayReady(int readyFd) {
  char byte = 1;
  [[maybe_unused]] ssize_t n = write(readyFd, &byte, 1);
}
