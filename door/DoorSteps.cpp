// The door's side of the step runner: the caller told of an error, the wait
// before another try, a given-up step's log line.
#include "door/Door.h"
#include "door/NumberText.h"
#include "door/StatusLine.h"

void Door::TellCallerOfError() {
  PrintInColor(2, 0, 0, "Program ERROR, please notify the SysOp ...", LineEnd::NewLine);
}

StepResult<void> Door::LogError(const std::string& message) { return errorLog_.Append(message); }

Visit Door::WaitBeforeRetry(int e, int retries) {
  if (Wait(1000) == Visit::Ended) return Visit::Ended;
  WriteStatusRow(Host.Video(), Term.Screen, WaitMessageAttribute,
                 {{1, "Waiting for file access #" + NumberText(int64_t{retries + 1}) + " (" +
                          std::to_string(e) + ")"}});
  Host.GetConsole().Refresh();
  return Visit::Stay;
}
