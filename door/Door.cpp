#include "door/Door.h"

Door::Door(Platform& platform) : Host(platform), Term(platform, *this) {}

void Door::Wait(int milliseconds) {
  Host.Sleep(milliseconds);
  CheckTermination();
}

// SIGHUP or SIGTERM: the carrier-lost way. Before the record is loaded
// there is nothing to save, but the log still tells the sysop why.
void Door::CheckTermination() {
  if (State.Run.Exiting || !Host.TerminationRequested()) return;
  FatalExit("Carrier Lost!!, Terminating...", State.Run.RecordLoaded ? WriteBack::CallerData : WriteBack::Nothing);
}
