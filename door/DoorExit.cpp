// Every end of the run: FatalExit and ExitDoor.
#include <utility>

#include "door/Door.h"

void Door::ClearLocalConsole() {
  VideoMemory& video = Host.Video();
  for (int row = 1; row <= VideoMemory::Rows; ++row) video.FillRow(row, 1, VideoMemory::Columns, ' ', 7);
  Term.Screen.SetAttribute(7);
  Term.Screen.ClearWindow();
}

Visit Door::SaveCallerData() {
  // A record that was never loaded (or failed its name check) is never written.
  if (!State.Run.RecordLoaded || State.Run.WriteBackRefused || State.Run.CallerDataSaved) return Visit::Stay;
  if (SavePlayerRecord() == Visit::Leave) return Visit::Leave;
  if (RewriteDropFile() == Visit::Leave) return Visit::Leave;
  if (State.Run.RecordUnflushed && SyncPlayerFile() == Visit::Leave) return Visit::Leave;
  State.Run.CallerDataSaved = true;
  return Visit::Stay;
}

void Door::FatalExit(const std::string& message, WriteBack writeBack) {
  State.Run.Exiting = true;
  ++State.Run.FatalDepth;
  // A host that ends the session may kill us a moment after the signal:
  // the caller's visit goes to disk before anything waits, a wait for the
  // log included.
  auto save = [&] { return writeBack == WriteBack::CallerData ? SaveCallerData() : Visit::Stay; };
  // Which file, and what was wrong with it, goes on the line before; a log
  // that has just been given up is not waited on again.
  std::string note = std::exchange(State.ErrorNote, {});
  StepOutcome logged = note.empty() ? StepOutcome::Done : AppendErrorLog(note, save);
  if (logged == StepOutcome::Done) logged = AppendErrorLog(message, save);
  // An end met while saving has run its own course: it is the one that counts.
  if (logged == StepOutcome::Ended || save() == Visit::Leave) return;
  ClearLocalConsole();
  Host.GetConsole().Tone(3000, 989);  // 18 timer ticks
  if (Wait(989) == Visit::Leave) return;
  Term.Screen.LocalWrite(message + "\r\n");
  if (Wait(1000) == Visit::Leave) return;
  State.Run.End = writeBack;
}

void Door::ReturnToGameDirectory() {
  std::string directory = State.Config.GameDirectory;
  if (directory.size() > 1) directory.pop_back();  // a root directory keeps its separator
  DosChangeDirectory(directory);
}

std::optional<DoorExit> Door::ExitDoor(WriteBack writeBack) {
  State.Run.Exiting = true;
  int pass = ++State.Run.ExitPasses;
  if (writeBack == WriteBack::CallerData && pass == 1 && SaveCallerData() == Visit::Leave) return std::nullopt;
  // The first pass retries its file steps; an error that ends it leads to
  // a second pass (EndRun), which skips whatever fails.
  auto step = [&](const std::function<void()>& action) {
    if (pass == 1) return RetryFileStep(action);
    try {
      action();
    } catch (const RuntimeError&) {
    }
    return Visit::Stay;
  };
  // A record written before a later step failed (the drop file's rewrite,
  // say) still goes to the disk.
  if (State.Run.RecordUnflushed && step([&] { FlushPlayerFile(); }) == Visit::Leave) return std::nullopt;
  if (State.Run.ConfigLoaded && step([&] { ReturnToGameDirectory(); }) == Visit::Leave) return std::nullopt;
  if (State.Run.PortOpened) {
    Line& line = Host.GetLine();
    // The BBS's screen after us is drawn on the terminal as it found it:
    // origin mode off, the whole screen scrolls. Nothing else is reset.
    if (State.Run.TerminalSetUp) line.WriteText("\x1b[?6l\x1b[r");
    line.Flush();
    line.ClosePort();
    State.Run.PortOpened = false;
  }
  Term.Screen.SetWindow(1, 1, 80, 25);
  ClearLocalConsole();
  Console& console = Host.GetConsole();
  console.Refresh();
  console.Restore();
  return DoorExit{0, State.Run.CallerDataSaved ? 1 : 0};
}
