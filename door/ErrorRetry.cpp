// The run-time error routine and the wait-and-retry of file-access errors.
#include "door/Door.h"
#include "door/NumberText.h"
#include "door/StatusLine.h"

namespace {
// Passing conditions: a file briefly missing, held by another process.
bool IsRetried(int e) {
  return e == ErrorNumber::FileNotFound || e == ErrorNumber::PermissionDenied ||
         e == ErrorNumber::PathFileAccessError;
}
constexpr int kMaxRetries = 6;
}  // namespace

void Door::TellCallerOfError() {
  State.Run.Exiting = true;  // a carrier lost while this is sent must not start a second exit
  PrintInColor(2, 0, 0, "Program ERROR, please notify the SysOp ...", LineEnd::NewLine);
}

void Door::HandleError(int e) {
  if (State.RetryCount >= kMaxRetries) {
    TellCallerOfError();
    FatalExit("File access error #" + std::to_string(e), WriteBack::Nothing);
  }
  if (!IsRetried(e)) {
    TellCallerOfError();
    FatalExit("Program error #" + std::to_string(e) + ", Terminating...", WriteBack::Nothing);
  }
  Wait(1000);
  ++State.RetryCount;
  State.RetryPending = 1;
  WriteStatusRow(Host.Video(), Term.Screen, WaitMessageAttribute,
                 {{1, "Waiting for file access #" + NumberText(int64_t{State.RetryCount}) + " (" +
                          std::to_string(e) + ")"}});
  Host.GetConsole().Refresh();
}

void Door::WithRetry(const std::function<void()>& step) {
  do {
    State.RetryPending = 0;
    try {
      step();
    } catch (const RuntimeError& error) {
      HandleError(error.Number);  // returns only when it asks for another try
    }
  } while (State.RetryPending == 1);
  State.RetryCount = 0;
}

DosFile Door::OpenWithRetry(const std::string& name, OpenMode mode) {
  DosFile file;
  WithRetry([&] { file = DosFile::Open(name, mode); });
  return file;
}
