#include "door/ErrorLog.h"

#include <cstdio>

#include "door/Door.h"

std::string ErrorLogLine(const LocalTime& t, std::string_view message) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d-%02d:%02d:%02d", t.Month, t.Day, t.Year, t.Hour,
                t.Minute, t.Second);
  return stamp + std::string(message) + "\r\n";
}

// In the framework's directory when the node-1 configuration lies there
// (whatever this run's node), else in the current directory.
std::string Door::ErrorLogPath() {
  const std::string& directory = State.Config.FrameworkDirectory;
  if (FileExists(directory + "BRIMOX1.DAT")) return directory + "BRIMOX.ERR";
  return "BRIMOX.ERR";
}

void Door::LogToSystem(const std::string& message) { Host.LogToSystem(message, State.Command.NodeNumber); }

StepOutcome Door::AppendErrorLog(const std::string& message, LogTries tries,
                                 const std::function<Visit()>& beforeWait) {
  std::string line = ErrorLogLine(Host.GetClock().Now(), message);
  auto append = [&](DosFile& log) {
    // Other nodes append to the same log: one line at a time.
    log.Lock(0, 0, true, State.LockBoundMs);
    log.Write(line);
    log.Unlock(0, 0);
  };
  DosFile log;
  StepOutcome outcome = StepOutcome::GivenUp;
  if (tries == LogTries::OneTry) {
    try {
      log = DosFile::Open(ErrorLogPath(), OpenMode::Append);
      append(log);
      outcome = StepOutcome::Done;
    } catch (const RuntimeError&) {
    }
  } else {
    outcome = TryFileStep([&] { log = DosFile::Open(ErrorLogPath(), OpenMode::Append); }, beforeWait);
    if (outcome == StepOutcome::Done) outcome = TryFileStep([&] { append(log); }, beforeWait);
  }
  // Written nowhere else, the line goes where the sysop still finds it.
  if (outcome == StepOutcome::GivenUp) LogToSystem(message);
  // The visit ended while the log was waited on: the file closes as we return.
  if (outcome == StepOutcome::Ended) return outcome;
  try {
    log.Close();
  } catch (const RuntimeError&) {
  }
  return outcome;
}
