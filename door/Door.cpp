#include "door/Door.h"

#include "door/NumberText.h"
#include "door/StatusLine.h"
#include "term/HostCodes.h"

Door::Door(Platform& platform)
    : host_(platform),
      term_(platform, *this),
      steps_(*this, *this),
      statusLine_(platform.Video(), term_.Screen),
      errorLog_(steps_, platform.GetClock(), platform),
      dropFile_(steps_, platform),
      callerRecord_(steps_, platform) {}

void Door::Prepare(DoorSetup setup) {
  state_.Setup = std::move(setup);
  statusLine_.SetDoor(state_.Setup.DoorName, state_.Setup.DoorVersion);
  errorLog_.SetLockBound(state_.Setup.LockBoundMs);
}

void Door::ConvertHostCodes(std::string& text) { ::ConvertHostCodes(term_.Output, term_.AnsiMode, text); }

ExitReport Door::RunVisit(const std::function<Visit()>& visit) {
  // An end that the door met brings its own write-back.
  return Exit(visit() == Visit::Ended ? WriteBack::Nothing : WriteBack::CallerData);
}

Visit Door::Wait(int milliseconds) {
  // A line found lost since the last check ends the visit before the wait.
  if (LineFoundLost() && CheckTermination() == Visit::Ended) return Visit::Ended;
  host_.Sleep(milliseconds);
  return CheckTermination();
}

// Between two tries of a file step: the wait, then row 25 says what is waited for.
Visit Door::BeforeRetry(int e, int retries) {
  if (Wait(1000) == Visit::Ended) return Visit::Ended;
  WriteStatusRow(host_.Video(), term_.Screen, WaitMessageAttribute,
                 {{1, "Waiting for file access #" + NumberText(int64_t{retries + 1}) + " (" +
                          std::to_string(e) + ")"}});
  host_.GetConsole().Refresh();
  return Visit::Stay;
}

bool Door::LineFoundLost() { return state_.End.LineLostUnmet(); }

// SIGHUP, SIGTERM or a lost line: the carrier-lost way. Before the record
// is loaded there is nothing to save, but the log still tells the sysop why.
Visit Door::CheckTermination() {
  if (state_.End.Met() || !(state_.End.LineLostUnmet() || host_.TerminationRequested())) return Visit::Stay;
  return RecordEnd({.Message = "Carrier Lost!!, Terminating...",
                     .Back = state_.Run.RecordLoaded ? WriteBack::CallerData : WriteBack::Nothing,
                     .Cause = EndCause::LostLine});
}
