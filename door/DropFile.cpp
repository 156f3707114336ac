// Reading and rewriting the host game's drop file INFO.<node>.
#include "door/Door.h"
#include "door/DropFileFormat.h"
#include "door/Text.h"

std::string Door::DropFilePath() const { return State.Config.GameDirectory + DropFileName(State.Command.NodeNumber); }

std::vector<std::string> Door::ReadDropLines() {
  std::string name = DropFilePath();
  if (!FileExists(name)) FatalExit(name + " NOT FOUND!!!, Terminating...", WriteBack::Nothing);
  DosFile file = OpenWithRetry(name, OpenMode::Input);
  std::vector<std::string> lines = RetryFileStep([&] { return ReadTextLines(file, DropFileLines, DropFileMaxBytes); });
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
// is never missing, and never half-written. The temporary file is made
// afresh under a name of this process's own, so neither a link planted in
// the game folder nor a second door of the same node can take its place,
// and it gets the drop file's mode, owner and group before any byte.
void Door::RewriteDropFile() {
  std::vector<std::string> lines = ReadDropLines();
  std::string text = FatalOnError([&] { return BuildDropFile(lines, State.Drop.FairyFlag, State.Time.Left()); });
  std::string name = DropFilePath();
  std::string temp;
  RetryFileStep([&] {
    DosFile out = DosFile::CreateUnique(State.Config.GameDirectory + TempDropFileName(State.Command.NodeNumber));
    temp = out.Path();
    try {
      out.TakeModeAndOwnerOf(name);
      out.Write(text);
      Host.SyncToDisk(out);
      out.Close();
    } catch (const RuntimeError&) {
      try {
        DosDelete(temp);
      } catch (const RuntimeError&) {
      }
      throw;
    }
  });
  RetryFileStep([&] { DosRename(temp, name); });
}
