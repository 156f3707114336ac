#include "door/Door.h"

#include "term/HostCodes.h"

Door::Door(Platform& platform)
    : Host(platform),
      Term(platform, *this),
      statusLine_(platform.Video(), Term.Screen, State.Setup.DoorName, State.Setup.DoorVersion,
                  State.Command.DebugStatus),
      errorLog_(*this, platform.GetClock(), platform, State.Config.FrameworkDirectory, State.Command.NodeNumber,
                State.Setup.LockBoundMs),
      dropFile_(*this, platform, State.Config, State.Command),
      players_(*this, platform) {}

void Door::ConvertHostCodes(std::string& text) { ::ConvertHostCodes(Term.Output, Term.AnsiMode, text); }

DoorExit Door::RunVisit(const std::function<Visit()>& visit) {
  // An end that the door met brings its own write-back.
  return Exit(visit() == Visit::Ended ? WriteBack::Nothing : WriteBack::CallerData);
}

Visit Door::RequestEnd(EndRequest end) {
  const bool fatal = end.Kind == EndKind::Fatal;
  // Every fatal end at start-up shows the caller one line.
  if (State.End.Record(std::move(end)) && fatal && OpenLineToTellCaller()) TellCallerOfError();
  return Visit::Ended;
}

void Door::NoteOnEnd(const std::string& note) {
  std::optional<EndRequest>& end = State.End.Recorded();
  if (end && end->Note.empty() && !note.empty()) end->Note = DoingNow().empty() ? note : DoingNow() + ": " + note;
}

Visit Door::Wait(int milliseconds) {
  // A line found lost since the last check ends the visit before the wait.
  if (LineFoundLost() && CheckTermination() == Visit::Ended) return Visit::Ended;
  Host.Sleep(milliseconds);
  return CheckTermination();
}

bool Door::LineFoundLost() { return State.End.LineLostUnmet(); }

// SIGHUP, SIGTERM or a lost line: the carrier-lost way. Before the record
// is loaded there is nothing to save, but the log still tells the sysop why.
Visit Door::CheckTermination() {
  if (State.End.Met() || !(State.End.LineLostUnmet() || Host.TerminationRequested())) return Visit::Stay;
  return RequestEnd({.Message = "Carrier Lost!!, Terminating...",
                     .Back = State.Run.RecordLoaded ? WriteBack::CallerData : WriteBack::Nothing,
                     .Cause = EndCause::LostLine});
}
