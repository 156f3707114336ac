// Where the door's ends go: recorded for the exit (the first counts), the
// caller told of an error, a given-up step's log line.
#include "door/Door.h"

Visit Door::RecordEnd(EndRequest end) {
  const bool fatal = end.Kind == EndKind::Fatal;
  // Every fatal end at start-up shows the caller one line.
  if (state_.End.Record(std::move(end)) && fatal && OpenLineToTellCaller()) TellCallerOfError();
  return Visit::Ended;
}

void Door::NoteOnEnd(const std::string& note) {
  std::optional<EndRequest>& end = state_.End.Recorded();
  if (end && end->Note.empty()) end->Note = note;
}


void Door::TellCallerOfError() {
  static_cast<void>(OpenLineToTellCaller());
  PrintInColor(2, 0, 0, "Program ERROR, please notify the SysOp ...", LineEnd::NewLine);
}

// A start-up that ends before the line was opened: where the line is the
// door's standard input and output (the drop file says FOSSIL, or was not
// read yet), the caller is on it already and hears why it closes.
bool Door::OpenLineToTellCaller() {
  if (state_.Run.PortOpened || state_.End.LineLost() || host_.TerminationRequested()) return false;
  if (state_.Run.DropFileRead && (state_.Drop.PortNumber == 0 || !state_.Drop.UseFossil)) return false;
  int16_t status = 0;
  const int port = state_.Run.DropFileRead ? state_.Drop.PortNumber : 1;
  state_.Run.PortOpened = host_.GetLine().OpenPort(port, status, 8, 0, 0, 0, true);
  return state_.Run.PortOpened && status == 0x1954;
}

Outcome<> Door::LogGivenUp(const std::string& message) { return errorLog_.Append(message); }
