#include "door/Door.h"

#include "door/NumberText.h"
#include "door/StatusLine.h"
#include "term/HostCodes.h"

Door::Door(Platform& platform)
    : Host(platform),
      Term(platform, *this),
      steps_(*this, *this),
      statusLine_(platform.Video(), Term.Screen),
      errorLog_(steps_, platform.GetClock(), platform),
      dropFile_(steps_, platform),
      players_(steps_, platform) {}

void Door::Prepare(DoorSetup setup) {
  State.Setup = std::move(setup);
  statusLine_.SetDoor(State.Setup.DoorName, State.Setup.DoorVersion);
  errorLog_.SetLockBound(State.Setup.LockBoundMs);
}

void Door::ConvertHostCodes(std::string& text) { ::ConvertHostCodes(Term.Output, Term.AnsiMode, text); }

DoorExit Door::RunVisit(const std::function<Visit()>& visit) {
  // An end that the door met brings its own write-back.
  return Exit(visit() == Visit::Ended ? WriteBack::Nothing : WriteBack::CallerData);
}

Visit Door::Wait(int milliseconds) {
  // A line found lost since the last check ends the visit before the wait.
  if (LineFoundLost() && CheckTermination() == Visit::Ended) return Visit::Ended;
  Host.Sleep(milliseconds);
  return CheckTermination();
}

// Between two tries of a file step: the wait, then row 25 says what is waited for.
Visit Door::BeforeRetry(int e, int retries) {
  if (Wait(1000) == Visit::Ended) return Visit::Ended;
  WriteStatusRow(Host.Video(), Term.Screen, WaitMessageAttribute,
                 {{1, "Waiting for file access #" + NumberText(int64_t{retries + 1}) + " (" +
                          std::to_string(e) + ")"}});
  Host.GetConsole().Refresh();
  return Visit::Stay;
}

bool Door::LineFoundLost() { return State.End.LineLostUnmet(); }

// SIGHUP, SIGTERM or a lost line: the carrier-lost way. Before the record
// is loaded there is nothing to save, but the log still tells the sysop why.
Visit Door::CheckTermination() {
  if (State.End.Met() || !(State.End.LineLostUnmet() || Host.TerminationRequested())) return Visit::Stay;
  return RecordEnd({.Message = "Carrier Lost!!, Terminating...",
                     .Back = State.Run.RecordLoaded ? WriteBack::CallerData : WriteBack::Nothing,
                     .Cause = EndCause::LostLine});
}
