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

bool Door::AppendErrorLog(const std::string& message, const std::function<void()>& beforeWait) {
  std::string line = ErrorLogLine(Host.GetClock().Now(), message);
  auto append = [&](DosFile& log) {
    // Other nodes append to the same log: one line at a time.
    log.Lock(0, 0, true, State.LockBoundMs);
    log.Write(line);
    log.Unlock(0, 0);
  };
  DosFile log;
  bool written = false;
  if (State.Run.FatalDepth > 1) {
    // A fatal end inside the exit of another: one plain try, no more waits.
    try {
      log = DosFile::Open(ErrorLogPath(), OpenMode::Append);
      append(log);
      written = true;
    } catch (const RuntimeError&) {
    }
  } else {
    written = TryFileStep([&] { log = DosFile::Open(ErrorLogPath(), OpenMode::Append); }, beforeWait) &&
              TryFileStep([&] { append(log); }, beforeWait);
  }
  try {
    log.Close();
  } catch (const RuntimeError&) {
  }
  return written;
}
