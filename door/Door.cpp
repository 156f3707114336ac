#include "door/Door.h"

Door::Door(Platform& platform) : Host(platform), Term(platform, *this) {}

DoorExit Door::RunVisit(const std::function<WriteBack()>& visit) {
  WriteBack writeBack = WriteBack::Nothing;
  try {
    writeBack = visit();
  } catch (const VisitEnded& end) {
    writeBack = end.Writeback;
  }
  return EndRun(writeBack);
}

DoorExit Door::EndRun(WriteBack writeBack) {
  // An error in the exit's first pass leads through FatalExit into a
  // second one, which skips whatever fails, so the exit always ends.
  for (;;) {
    try {
      return ExitDoor(writeBack);
    } catch (const VisitEnded& end) {
      writeBack = end.Writeback;
    }
  }
}

void Door::Wait(int milliseconds) {
  // A line found lost since the last check ends the visit before the wait.
  if (EndPending()) CheckTermination();
  Host.Sleep(milliseconds);
  CheckTermination();
}

bool Door::EndPending() { return !State.Run.Exiting && State.Run.CarrierLost; }

// SIGHUP, SIGTERM or a lost line: the carrier-lost way. Before the record
// is loaded there is nothing to save, but the log still tells the sysop why.
void Door::CheckTermination() {
  if (State.Run.Exiting || !(State.Run.CarrierLost || Host.TerminationRequested())) return;
  FatalExit("Carrier Lost!!, Terminating...", State.Run.RecordLoaded ? WriteBack::CallerData : WriteBack::Nothing);
}
