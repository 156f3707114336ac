#include "door/Door.h"

Door::Door(Platform& platform) : Host(platform), Term(platform, *this) {}

void Door::Wait(int milliseconds) {
  Host.Sleep(milliseconds);
  CheckTermination();
}

// SIGHUP or SIGTERM: the carrier-lost way once there is a record to save,
// a plain exit before that.
void Door::CheckTermination() {
  if (State.Exiting || !Host.TerminationRequested()) return;
  if (State.RecordLoaded) FatalExit("Carrier Lost!!, Terminating...", 1);
  ExitDoor(0);
}
