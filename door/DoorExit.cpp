// The exit plan: every end of the run, run once at the top.
#include <string>
#include <utility>

#include "door/Door.h"
#include "door/PlayerRecord.h"

void Door::ClearLocalConsole() {
  VideoMemory& video = host_.Video();
  for (int row = 1; row <= VideoMemory::Rows; ++row) video.FillRow(row, 1, VideoMemory::Columns, ' ', 7);
  term_.Screen.SetAttribute(7);
  term_.Screen.ClearWindow();
}

Visit Door::SaveCallerData() {
  // A record that was never loaded (or failed its name check) is never written.
  if (!state_.Run.RecordLoaded || state_.Run.WriteBackRefused || state_.Run.CallerDataSaved) return Visit::Stay;
  if (SavePlayerRecord().Flow() == Visit::Ended) return Visit::Ended;
  // Right after the record, before the drop file: a full game disk, or a
  // host that kills us a moment after its signal, must not cost what the
  // shop does once the record is back (the visit's date).
  if (callerRecord_.Unflushed() && afterRecordWritten_ && afterRecordWritten_(callerRecord_.Changed()) == Visit::Ended)
    return Visit::Ended;
  if (!dropFile_.Rewrite(state_.Drop.FairyFlag, state_.Time.Left())) return Visit::Ended;
  if (callerRecord_.Unflushed() && !callerRecord_.Sync()) return Visit::Ended;
  state_.Run.CallerDataSaved = true;
  return Visit::Stay;
}

Outcome<> Door::SavePlayerRecord() {
  Outcome<bool> written = callerRecord_.Save(state_.Drop.DropPlayerName);
  if (!written) return Visit::Ended;
  if (*written) return {};
  std::string message = ResolvePath(callerRecord_.Path()) + " record " + std::to_string(callerRecord_.RecordNumber()) +
                        " no longer holds " + TrimRight(state_.Drop.DropPlayerName) + ": the record is not written";
  if (AppendErrorLog(message).Flow() == Visit::Ended) return Visit::Ended;
  return {};
}

ExitReport Door::Exit(WriteBack ownEnd) {
  state_.End.ExitBegins();
  ExitRun run{.End = state_.End.Recorded() ? state_.End.Take()
                                          : EndRequest{.Kind = EndKind::Quiet, .Back = ownEnd, .Cause = EndCause::Left}};
  run.Back = run.End.Back;
  run.Leave = CursorBelowLastText();
  for (ExitStep step : ExitPlan) {
    if (RunExitStep(step, run).Flow() == Visit::Stay) continue;
    // A record written before the drop file's rewrite failed, say, still
    // goes to the disk: the failed step gets its one try too.
    EndRequest failure = state_.End.Take();
    static_cast<void>(LogFatal(failure, {}));
    ShowOnConsole(failure);
    run.Back = failure.Back;
    run.Tries = StepTries::Once;
    static_cast<void>(RunExitStep(step, run));
  }
  return ExitReport{0, state_.Run.CallerDataSaved ? 1 : 0, run.End.Cause, run.End.Message};
}

Outcome<> Door::RunExitStep(ExitStep step, ExitRun& run) {
  // With the usual tries a failure ends like any other; with one, it is skipped.
  const StepPolicy& policy = run.Tries == StepTries::FileAccess ? FileStep : OneTry;
  auto fileStep = [&](const std::function<void()>& action) { return RunStep(policy, action); };
  switch (step) {
    case ExitStep::LogEnd:
      LogEnd(run);
      return {};
    case ExitStep::ShowEnd:
      if (run.End.Kind == EndKind::Fatal) ShowOnConsole(run.End);
      return {};
    case ExitStep::SaveCallerData:
      // Written with the usual waits or not at all.
      if (run.Back == WriteBack::CallerData && run.Tries == StepTries::FileAccess && SaveOnce(run) == Visit::Ended)
        return Visit::Ended;
      return {};
    case ExitStep::FlushRecord:
      return callerRecord_.Unflushed() ? fileStep([&] { callerRecord_.Flush(); }) : Outcome<>();
    case ExitStep::GameDirectory:
      return state_.Run.ConfigLoaded ? fileStep([&] { ReturnToGameDirectory(); }) : Outcome<>();
    case ExitStep::ReleaseLine:
      ReleaseLine(run.Leave);
      return {};
    case ExitStep::RestoreConsole:
      RestoreConsole();
      return {};
  }
  return {};
}

void Door::LogEnd(ExitRun& run) {
  if (run.End.Kind == EndKind::Logged) static_cast<void>(AppendErrorLog(run.End.Message));
  if (run.End.Kind != EndKind::Fatal) return;
  // A host that ends the session may kill us a moment after the signal:
  // the caller's visit goes to disk before anything waits, a wait for the
  // log included.
  auto save = [&] { return run.Back == WriteBack::CallerData ? SaveOnce(run) : Visit::Stay; };
  if (LogFatal(run.End, save) == Visit::Stay && save() == Visit::Stay) return;
  // It writes nothing back, so its own log cannot meet a save.
  run.End = state_.End.Take();
  run.Back = run.End.Back;
  static_cast<void>(LogFatal(run.End, {}));
}

Visit Door::LogFatal(const EndRequest& end, const std::function<Visit()>& beforeWait) {
  // An end met while another was logged gets one plain try at the log.
  StepTries tries = state_.End.Announced++ == 0 ? StepTries::FileAccess : StepTries::Once;
  // Which file, and what was wrong with it, goes on the line before; a log
  // that has just been given up is not waited on again.
  Outcome<> logged = end.Note.empty() ? Outcome<>() : AppendErrorLog(end.Note, tries, beforeWait);
  if (logged) logged = AppendErrorLog(end.Message, tries, beforeWait);
  if (logged.GivenUp() && !end.Note.empty()) errorLog_.ToSystem(end.Message);
  return logged.Flow();
}

void Door::ShowOnConsole(const EndRequest& end) {
  ClearLocalConsole();
  host_.GetConsole().Tone(3000, 989);  // 18 timer ticks
  host_.Sleep(989);
  term_.Screen.LocalWrite(end.Message + "\r\n");
  host_.Sleep(1000);
}

Visit Door::SaveOnce(ExitRun& run) {
  if (run.SaveRun) return Visit::Stay;
  run.SaveRun = true;
  return SaveCallerData();
}

void Door::ReturnToGameDirectory() {
  std::string directory = state_.Config.GameDirectory;
  if (directory.size() > 1) directory.pop_back();  // a root directory keeps its separator
  DosChangeDirectory(directory);
}

void Door::ReleaseLine(const std::string& leave) {
  if (!state_.Run.PortOpened) return;
  Line& line = host_.GetLine();
  // The BBS's screen after us is drawn on the terminal as it found it:
  // origin mode off, the whole screen scrolls. Nothing else is reset. Both
  // home the cursor, so it goes back below our last text: the host's next
  // line and the client's own "Connection closed" start on a line of their own.
  if (state_.Run.TerminalSetUp) line.WriteText("\x1b[?6l\x1b[r" + leave);
  line.Flush();
  line.ClosePort();
  state_.Run.PortOpened = false;
}

// The local screen mirrors the caller's rows 1 to 24: the cursor's row, and
// the next one (a line feed, which scrolls on a terminal of no more rows)
// when text stands on it.
std::string Door::CursorBelowLastText() {
  const ScreenPosition at = term_.Screen.Cursor();
  const VideoMemory& video = host_.Video();
  bool blank = true;
  for (int column = 1; column <= VideoMemory::Columns && blank; ++column) {
    const uint8_t ch = video.CharAt(at.Row, column);
    blank = ch == ' ' || ch == 0;
  }
  return "\x1b[" + std::to_string(at.Row) + ";1H" + (blank ? "" : "\r\n");
}

void Door::RestoreConsole() {
  term_.Screen.SetWindow(1, 1, 80, 25);
  ClearLocalConsole();
  Console& console = host_.GetConsole();
  console.Refresh();
  console.Restore();
}
