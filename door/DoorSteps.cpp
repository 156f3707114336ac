// The door's side of the step runner: the caller told of an error, the wait
// before another try, a given-up step's log line.
#include "door/Door.h"
#include "door/NumberText.h"
#include "door/StatusLine.h"

void Door::TellCallerOfError() {
  static_cast<void>(OpenLineToTellCaller());
  PrintInColor(2, 0, 0, "Program ERROR, please notify the SysOp ...", LineEnd::NewLine);
}

// A start-up that ends before the line was opened: where the line is the
// door's standard input and output (the drop file says FOSSIL, or was not
// read yet), the caller is on it already and hears why it closes.
bool Door::OpenLineToTellCaller() {
  if (State.Run.PortOpened || State.End.LineLost() || Host.TerminationRequested()) return false;
  if (State.Run.DropFileRead && (State.Drop.PortNumber == 0 || !State.Drop.UseFossil)) return false;
  int16_t status = 0;
  const int port = State.Run.DropFileRead ? State.Drop.PortNumber : 1;
  State.Run.PortOpened = Host.GetLine().OpenPort(port, status, 8, 0, 0, 0, true);
  return State.Run.PortOpened && status == 0x1954;
}

Outcome<void> Door::LogError(const std::string& message) { return errorLog_.Append(message); }

Visit Door::WaitBeforeRetry(int e, int retries) {
  if (Wait(1000) == Visit::Ended) return Visit::Ended;
  WriteStatusRow(Host.Video(), Term.Screen, WaitMessageAttribute,
                 {{1, "Waiting for file access #" + NumberText(int64_t{retries + 1}) + " (" +
                          std::to_string(e) + ")"}});
  Host.GetConsole().Refresh();
  return Visit::Stay;
}
