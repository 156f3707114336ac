// The exit plan: every end of the run, run once at the top.
#include <string>
#include <utility>

#include "door/Door.h"
#include "door/PlayerRecord.h"

void Door::ClearLocalConsole() {
  VideoMemory& video = Host.Video();
  for (int row = 1; row <= VideoMemory::Rows; ++row) video.FillRow(row, 1, VideoMemory::Columns, ' ', 7);
  Term.Screen.SetAttribute(7);
  Term.Screen.ClearWindow();
}

Visit Door::SaveCallerData() {
  // A record that was never loaded (or failed its name check) is never written.
  if (!State.Run.RecordLoaded || State.Run.WriteBackRefused || State.Run.CallerDataSaved) return Visit::Stay;
  if (SavePlayerRecord().Flow() == Visit::Ended) return Visit::Ended;
  // Right after the record, before the drop file: a full game disk, or a
  // host that kills us a moment after its signal, must not cost what the
  // shop does once the record is back (the visit's date).
  if (players_.Unflushed() && afterRecordWritten_ && afterRecordWritten_(players_.Changed()) == Visit::Ended)
    return Visit::Ended;
  if (!dropFile_.Rewrite(State.Drop.FairyFlag, State.Time.Left())) return Visit::Ended;
  if (players_.Unflushed() && !players_.Sync()) return Visit::Ended;
  State.Run.CallerDataSaved = true;
  return Visit::Stay;
}

Outcome<> Door::SavePlayerRecord() {
  Outcome<bool> written = players_.Save(State.Drop.DropPlayerName);
  if (!written) return Visit::Ended;
  if (*written) return {};
  std::string message = ResolvePath(players_.Path()) + " record " + std::to_string(players_.RecordNumber()) +
                        " no longer holds " + TrimRight(State.Drop.DropPlayerName) + ": the record is not written";
  if (AppendErrorLog(message).Flow() == Visit::Ended) return Visit::Ended;
  return {};
}

DoorExit Door::Exit(WriteBack ownEnd) {
  State.End.ExitBegins();
  EndRequest end = State.End.Recorded() ? State.End.Take()
                                        : EndRequest{.Kind = EndKind::Quiet, .Back = ownEnd, .Cause = EndCause::Left};
  if (end.Kind == EndKind::Fatal) end = AnnounceEnd(std::move(end));
  if (end.Kind == EndKind::Logged) static_cast<void>(AppendErrorLog(end.Message));
  static_cast<void>(CloseFiles(end.Back));
  ReleaseLine();
  Term.Screen.SetWindow(1, 1, 80, 25);
  ClearLocalConsole();
  Console& console = Host.GetConsole();
  console.Refresh();
  console.Restore();
  return DoorExit{0, State.Run.CallerDataSaved ? 1 : 0, end.Cause, end.Message};
}

EndRequest Door::AnnounceEnd(EndRequest end) {
  if (std::optional<EndRequest> failure = LogAndSave(end)) {
    // It writes nothing back, so its own save cannot fail.
    end = std::move(*failure);
    static_cast<void>(LogAndSave(end));
  }
  ClearLocalConsole();
  Host.GetConsole().Tone(3000, 989);  // 18 timer ticks
  Host.Sleep(989);
  Term.Screen.LocalWrite(end.Message + "\r\n");
  Host.Sleep(1000);
  return end;
}

std::optional<EndRequest> Door::LogAndSave(const EndRequest& end) {
  // An end met while another was logged gets one plain try at the log.
  StepTries tries = State.End.Announced++ == 0 ? StepTries::FileAccess : StepTries::Once;
  // A host that ends the session may kill us a moment after the signal:
  // the caller's visit goes to disk before anything waits, a wait for the
  // log included.
  auto save = [&] { return end.Back == WriteBack::CallerData ? SaveCallerData() : Visit::Stay; };
  // Which file, and what was wrong with it, goes on the line before; a log
  // that has just been given up is not waited on again.
  Outcome<void> logged = end.Note.empty() ? Outcome<void>() : AppendErrorLog(end.Note, tries, save);
  if (logged) logged = AppendErrorLog(end.Message, tries, save);
  if (logged.GivenUp() && !end.Note.empty()) errorLog_.ToSystem(end.Message);
  if (logged.Flow() == Visit::Ended || save() == Visit::Ended) return State.End.Take();
  return std::nullopt;
}

void Door::ReturnToGameDirectory() {
  std::string directory = State.Config.GameDirectory;
  if (directory.size() > 1) directory.pop_back();  // a root directory keeps its separator
  DosChangeDirectory(directory);
}

WriteBack Door::CloseFiles(WriteBack writeBack) {
  StepTries tries = StepTries::FileAccess;
  for (CloseStep step : {CloseStep::CallerData, CloseStep::RecordFlush, CloseStep::GameDirectory}) {
    if (RunCloseStep(step, writeBack, tries).Flow() == Visit::Stay) continue;
    // A record written before the drop file's rewrite failed, say, still
    // goes to the disk: the failed step gets its one try too.
    writeBack = AnnounceEnd(State.End.Take()).Back;
    tries = StepTries::Once;
    static_cast<void>(RunCloseStep(step, writeBack, tries));
  }
  return writeBack;
}

Outcome<> Door::RunCloseStep(CloseStep step, WriteBack writeBack, StepTries tries) {
  // With the usual tries a failure ends like any other; with one, it is skipped.
  const StepPolicy& policy = tries == StepTries::FileAccess ? FileStep : OneTry;
  auto fileStep = [&](const std::function<void()>& action) { return RunStep(policy, action); };
  switch (step) {
    case CloseStep::CallerData:
      // Written with the usual waits or not at all.
      if (writeBack == WriteBack::CallerData && tries == StepTries::FileAccess && SaveCallerData() == Visit::Ended)
        return Visit::Ended;
      return {};
    case CloseStep::RecordFlush:
      return players_.Unflushed() ? fileStep([&] { players_.Flush(); }) : Outcome<>();
    case CloseStep::GameDirectory:
      return State.Run.ConfigLoaded ? fileStep([&] { ReturnToGameDirectory(); }) : Outcome<>();
  }
  return {};
}

void Door::ReleaseLine() {
  if (!State.Run.PortOpened) return;
  Line& line = Host.GetLine();
  // The BBS's screen after us is drawn on the terminal as it found it:
  // origin mode off, the whole screen scrolls. Nothing else is reset.
  if (State.Run.TerminalSetUp) line.WriteText("\x1b[?6l\x1b[r");
  line.Flush();
  line.ClosePort();
  State.Run.PortOpened = false;
}
