#pragma once
// The error log BRIMOX.ERR: one line per fatal condition, and the log
// itself as the door appends to it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "door/StepRunner.h"
#include "platform/Clock.h"
#include "platform/SystemLogSink.h"

// MM-DD-YYYY-HH:MM:SS, the message, CR LF.
std::string ErrorLogLine(const LocalTime& time, std::string_view message);

// The door's error log: where it lies, a line appended with its tries
// (locked against the other nodes), the system log when it cannot be
// written. It is told the framework directory, the node and the lock
// bound once they are known: a line logged before the configuration is
// read goes to the current directory.
class ErrorLog {
 public:
  ErrorLog(StepRunner& steps, Clock& clock, SystemLogSink& systemLog)
      : steps_(steps), clock_(clock), systemLog_(systemLog) {}

  // The framework directory as the configuration gives it (as far as it was read).
  void Locate(std::string frameworkDirectory) { frameworkDirectory_ = std::move(frameworkDirectory); }
  void SetNode(int16_t node) { node_ = node; }
  // How long another node's lock on the log is waited for before it counts as error 70.
  void SetLockBound(int lockBoundMs) { lockBoundMs_ = lockBoundMs; }

  // Appends the line; GivenUp when the log could not be written within its
  // tries (the usual ones, or one: always one once this log was given up),
  // and the line then goes to the system log. The log itself never ends the run (but a wait for it may meet an
  // end). `beforeWait` runs before each wait for the log.
  Outcome<void> Append(const std::string& message, StepTries tries = StepTries::FileAccess,
                          const std::function<Visit()>& beforeWait = {});
  // The line to the system log, with the node: never the caller's line.
  void ToSystem(const std::string& message);

 private:
  std::string Path() const;

  StepRunner& steps_;
  Clock& clock_;
  SystemLogSink& systemLog_;
  std::string frameworkDirectory_;
  int16_t node_ = 0;
  int lockBoundMs_ = 0;
  std::string givenUp_;  // the log last given up, if its last line was
};
