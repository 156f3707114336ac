// The door's status line on row 25: drawn from the run's state when it
// would show something new.
#include "door/Door.h"
#include "door/StatusLine.h"

bool Door::StatusLineBehind() const {
  return !State.Command.DebugStatus && State.Time.Left() != State.Status.LastTimeShown;
}

void Door::ShowStatusLine() {
  VideoMemory& video = Host.Video();
  StatusLineState& status = State.Status;
  if (!State.Command.DebugStatus) {
    int16_t timeLeft = State.Time.Left();
    if (timeLeft == status.LastTimeShown) return;
    WriteStatusRow(video, Term.Screen, StatusLineAttribute,
                   NormalStatusPieces(status.Text, State.Setup.DoorName, State.Setup.DoorVersion, timeLeft));
    status.LastTimeShown = timeLeft;
    return;
  }
  std::string line = BuildDebugLine(State.Player);
  if (line == status.LastShown) return;
  WriteStatusRow(video, Term.Screen, StatusLineAttribute, {{1, line}});
  status.LastShown = line;
}
