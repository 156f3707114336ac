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

void Door::AppendErrorLog(const std::string& message) {
  std::string line = ErrorLogLine(Host.GetClock().Now(), message);
  auto append = [&](DosFile& log) {
    // Other nodes append to the same log: one line at a time.
    log.Lock(0, 0, true, State.LockBoundMs);
    log.Write(line);
    log.Unlock(0, 0);
  };
  if (State.Run.FatalDepth > 1) {
    // The log itself failed the first time: one plain try, so it cannot loop.
    try {
      DosFile log = DosFile::Open(ErrorLogPath(), OpenMode::Append);
      append(log);
    } catch (const RuntimeError&) {
    }
    return;
  }
  DosFile log = OpenWithRetry(ErrorLogPath(), OpenMode::Append);
  RetryFileStep([&] { append(log); });
  log.Close();
}
