// Reading and rewriting the host game's drop file INFO.<node>.
#include "door/Door.h"
#include "door/DropFileFormat.h"
#include "door/Text.h"

std::string Door::DropFilePath() const { return State.Config.GameDirectory + DropFileName(State.Command.NodeNumber); }

std::vector<std::string> Door::ReadDropLines() {
  std::string name = DropFilePath();
  if (!FileExists(name)) FatalExit(name + " NOT FOUND!!!, Terminating...", WriteBack::Nothing);
  DosFile file = OpenWithRetry(name, OpenMode::Input);
  std::vector<std::string> lines = RetryFileStep([&] { return ReadTextLines(file, DropFileLines); });
  file.Close();
  return lines;
}

void Door::ReadDropFile() {
  std::vector<std::string> lines = ReadDropLines();
  State.Drop = FatalOnError([&] { return ParseDropFile(lines); });
  Term.AnsiMode = State.Drop.AnsiMode ? 1 : 0;
  State.Time.SetLeft(State.Drop.TimeLeft);
}

// Written beside the drop file, flushed, then renamed over it: the drop file
// is never missing, and never half-written.
void Door::RewriteDropFile() {
  std::vector<std::string> lines = ReadDropLines();
  std::string text = FatalOnError([&] { return BuildDropFile(lines, State.Drop.FairyFlag, State.Time.Left()); });
  std::string name = DropFilePath();
  std::string temp = State.Config.GameDirectory + TempDropFileName(State.Command.NodeNumber);
  RetryFileStep([&] {
    try {
      DosFile out = DosFile::Open(temp, OpenMode::Output);
      out.Write(text);
      out.Sync();
      out.Close();
    } catch (const RuntimeError&) {
      try {
        if (DosFileExists(temp)) DosDelete(temp);
      } catch (const RuntimeError&) {
      }
      throw;
    }
  });
  RetryFileStep([&] { DosRename(temp, name); });
}
