// Every end of the run: FatalExit and ExitDoor.
#include <utility>

#include "door/Door.h"

void Door::ClearLocalConsole() {
  VideoMemory& video = Host.Video();
  for (int row = 1; row <= VideoMemory::Rows; ++row) video.FillRow(row, 1, VideoMemory::Columns, ' ', 7);
  Term.Screen.SetAttribute(7);
  Term.Screen.ClearWindow();
}

void Door::SaveCallerData() {
  // A record that was never loaded (or failed its name check) is never written.
  if (!State.Run.RecordLoaded || State.Run.WriteBackRefused || State.Run.CallerDataSaved) return;
  SavePlayerRecord();
  State.Run.RecordUnflushed = true;
  RewriteDropFile();
  SyncPlayerFile();
  State.Run.CallerDataSaved = true;
}

void Door::FatalExit(const std::string& message, WriteBack writeBack) {
  State.Run.Exiting = true;
  ++State.Run.FatalDepth;
  // A host that ends the session may kill us a moment after the signal:
  // the caller's visit goes to disk before anything waits, a wait for the
  // log included.
  auto save = [&] {
    if (writeBack == WriteBack::CallerData) SaveCallerData();
  };
  // Which file, and what was wrong with it, goes on the line before; a log
  // that has just been given up is not waited on again.
  std::string note = std::exchange(State.ErrorNote, {});
  if (note.empty() || AppendErrorLog(note, save)) AppendErrorLog(message, save);
  save();
  ClearLocalConsole();
  Host.GetConsole().Tone(3000, 989);  // 18 timer ticks
  Wait(989);
  Term.Screen.LocalWrite(message + "\r\n");
  Wait(1000);
  throw VisitEnded{writeBack};
}

void Door::ReturnToGameDirectory() {
  std::string directory = State.Config.GameDirectory;
  if (directory.size() > 1) directory.pop_back();  // a root directory keeps its separator
  DosChangeDirectory(directory);
}

DoorExit Door::ExitDoor(WriteBack writeBack) {
  State.Run.Exiting = true;
  int pass = ++State.Run.ExitPasses;
  if (writeBack == WriteBack::CallerData && pass == 1) SaveCallerData();
  // The first pass retries its file steps; an error that ends it leads to
  // a second pass (EndRun), which skips whatever fails.
  auto step = [&](const std::function<void()>& action) {
    if (pass == 1) {
      RetryFileStep(action);
      return;
    }
    try {
      action();
    } catch (const RuntimeError&) {
    }
  };
  // A record written before a later step failed (the drop file's rewrite,
  // say) still goes to the disk.
  if (State.Run.RecordUnflushed) step([&] { FlushPlayerFile(); });
  if (State.Run.ConfigLoaded) step([&] { ReturnToGameDirectory(); });
  if (State.Run.PortOpened) {
    Line& line = Host.GetLine();
    // The BBS's screen after us is drawn on the terminal as it found it:
    // origin mode off, the whole screen scrolls. Nothing else is reset.
    if (State.Run.TerminalSetUp) line.WriteText("\x1b[?6l\x1b[r");
    line.Flush();
    line.ClosePort();
    State.Run.PortOpened = false;
  }
  Term.Screen.SetWindow(-1, 1, 1, 80, 25);
  ClearLocalConsole();
  Console& console = Host.GetConsole();
  console.Refresh();
  console.Restore();
  return DoorExit{0, State.Run.CallerDataSaved ? 1 : 0};
}
