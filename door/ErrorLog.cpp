#include "door/ErrorLog.h"

#include <cstdio>

#include "door/FileExists.h"
#include "platform/DosFiles.h"

std::string ErrorLogLine(const LocalTime& t, std::string_view message) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d-%02d:%02d:%02d", t.Month, t.Day, t.Year, t.Hour,
                t.Minute, t.Second);
  return stamp + std::string(message) + "\r\n";
}

// In the framework's directory when the node-1 configuration lies there
// (whatever this run's node), else in the current directory.
std::string ErrorLog::Path() const {
  if (FileExists(frameworkDirectory_ + "BRIMOX1.DAT")) return frameworkDirectory_ + "BRIMOX.ERR";
  return "BRIMOX.ERR";
}

void ErrorLog::ToSystem(const std::string& message) { systemLog_.LogToSystem(message, node_); }

Outcome<void> ErrorLog::Append(const std::string& message, StepTries tries,
                                  const std::function<Visit()>& beforeWait) {
  std::string line = ErrorLogLine(clock_.Now(), message);
  const std::string path = Path();
  // A log given up once gets one try a line: each would wait as long again.
  if (path == givenUp_) tries = StepTries::Once;
  // A log that cannot be written must not cost the visit: it is given up.
  const StepPolicy policy{tries, OnGiveUp::Ignore};
  DosFile log;
  Outcome<void> written =
      steps_.RunStep(policy, [&] { log = DosFile::Open(path, OpenMode::Append); }, beforeWait);
  if (written) {
    written = steps_.RunStep(
        policy,
        [&] {
          // Other nodes append to the same log: one line at a time.
          log.Lock(0, 0, true, lockBoundMs_);
          log.Write(line);
          log.Unlock(0, 0);
        },
        beforeWait);
  }
  // Written nowhere else, the line goes where the sysop still finds it.
  givenUp_ = written.GivenUp() ? path : std::string();
  if (written.GivenUp()) ToSystem(message);
  // The visit ended while the log was waited on: the file closes as we return.
  if (written.Flow() == Visit::Ended) return written;
  static_cast<void>(steps_.RunStep(OneTry, [&] { log.Close(); }));
  return written;
}
