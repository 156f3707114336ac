// The door's error log BRIMOX.ERR: where it lies, a line appended with the
// usual tries (locked against the other nodes), the system log when it
// cannot be written.
#include "door/Door.h"
#include "door/ErrorLog.h"
#include "door/FileExists.h"

// In the framework's directory when the node-1 configuration lies there
// (whatever this run's node), else in the current directory.
std::string Door::ErrorLogPath() {
  const std::string& directory = State.Config.FrameworkDirectory;
  if (FileExists(directory + "BRIMOX1.DAT")) return directory + "BRIMOX.ERR";
  return "BRIMOX.ERR";
}

void Door::LogToSystem(const std::string& message) { Host.LogToSystem(message, State.Command.NodeNumber); }

StepResult<void> Door::AppendErrorLog(const std::string& message, StepTries tries,
                                      const std::function<Visit()>& beforeWait) {
  std::string line = ErrorLogLine(Host.GetClock().Now(), message);
  // A log that cannot be written must not cost the visit: it is given up.
  const StepPolicy policy{tries, OnGiveUp::Ignore};
  DosFile log;
  StepResult<void> written =
      RunStep(policy, [&] { log = DosFile::Open(ErrorLogPath(), OpenMode::Append); }, beforeWait);
  if (written) {
    written = RunStep(
        policy,
        [&] {
          // Other nodes append to the same log: one line at a time.
          log.Lock(0, 0, true, State.Setup.LockBoundMs);
          log.Write(line);
          log.Unlock(0, 0);
        },
        beforeWait);
  }
  // Written nowhere else, the line goes where the sysop still finds it.
  if (written.GivenUp()) LogToSystem(message);
  // The visit ended while the log was waited on: the file closes as we return.
  if (written.Ended()) return written;
  static_cast<void>(RunStep(OneTry, [&] { log.Close(); }));
  return written;
}
