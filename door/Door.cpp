#include "door/Door.h"

Door::Door(Platform& platform) : Host(platform), Term(platform, *this) {}

DoorExit Door::RunVisit(const std::function<std::optional<WriteBack>()>& visit) {
  std::optional<WriteBack> own = visit();
  // An end that the door met brings its own write-back.
  return EndRun(State.Run.End.value_or(own.value_or(WriteBack::Nothing)));
}

DoorExit Door::EndRun(WriteBack writeBack) {
  // An error in the exit's first pass leads through FatalExit into a
  // second one, which skips whatever fails, so the exit always ends.
  for (;;) {
    State.Run.End.reset();  // an end inside this pass is recorded afresh
    if (std::optional<DoorExit> exit = ExitDoor(writeBack)) return *exit;
    writeBack = *State.Run.End;
  }
}

Visit Door::Wait(int milliseconds) {
  // A line found lost since the last check ends the visit before the wait.
  if (EndPending() && CheckTermination() == Visit::Leave) return Visit::Leave;
  Host.Sleep(milliseconds);
  return CheckTermination();
}

bool Door::EndPending() { return !State.Run.Exiting && State.Run.CarrierLost; }

// SIGHUP, SIGTERM or a lost line: the carrier-lost way. Before the record
// is loaded there is nothing to save, but the log still tells the sysop why.
Visit Door::CheckTermination() {
  if (State.Run.Exiting || !(State.Run.CarrierLost || Host.TerminationRequested())) return Visit::Stay;
  FatalExit("Carrier Lost!!, Terminating...", State.Run.RecordLoaded ? WriteBack::CallerData : WriteBack::Nothing);
  return Visit::Leave;
}
