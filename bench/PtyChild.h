#pragma once
// A child on its own pty, read without blocking so one loop can serve many.
// Every child is listed so the watchdog or Ctrl-C can kill what is left.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class PtyChild {
 public:
  // Runs childMain in the child (see ForkOnPty).
  explicit PtyChild(const std::function<void()>& childMain);
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  pid_t Pid() const { return pid_; }
  int Fd() const { return master_; }
  bool Alive() const { return !reaped_; }

  // Writes all bytes; false when the line is gone.
  bool Send(std::string_view bytes);
  // Appends whatever is waiting on the master without blocking; the byte
  // count read (0 when nothing waited or the other side has closed).
  size_t Drain(std::string& into);

  // Closes the master: the child sees a hang-up.
  void HangUp();
  // True once the child has ended and been waited for.
  bool Reap(bool block);
  void Kill();

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
};

// Hangs up on all, gives them `grace` to end, then kills the rest.
void StopAll(const std::vector<PtyChild*>& children, std::chrono::milliseconds grace);

// Kills every child still listed (safe in a signal handler).
void KillAllChildren();
// Kills all children and ends the bench after `seconds`, whatever it is doing.
void ArmWatchdog(unsigned seconds);
