// Reading and rewriting the host game's drop file INFO.<node>.
#include "door/Door.h"
#include "door/DropFileFormat.h"
#include "door/Text.h"

std::string Door::DropFilePath() const { return State.GameDirectory + DropFileName(State.NodeNumber); }

std::vector<std::string> Door::ReadDropLines() {
  std::string name = DropFilePath();
  if (!FileExists(name)) FatalExit(name + " NOT FOUND!!!, Terminating...", 0);
  DosFile file = OpenWithRetry(name, OpenMode::Input);
  std::vector<std::string> lines;
  WithRetry([&] { lines = ReadTextLines(file, DropFileLines); });
  file.Close();
  return lines;
}

void Door::ReadDropFile() {
  std::vector<std::string> lines = ReadDropLines();
  DropFileValues v;
  WithRetry([&] { v = ParseDropFile(lines); });
  State.PlayerNumber = v.PlayerNumber;
  Term.AnsiMode = v.AnsiMode;
  State.FairyFlag = v.FairyFlag;
  State.TimeLeft = v.TimeLeft;
  State.DropPlayerName = v.DropPlayerName;
  State.PortNumber = v.PortNumber;
  State.BaudRate = v.BaudRate;
  State.OverrideBaudRate = v.OverrideBaudRate;
  State.UseFossil = v.UseFossil;
}

// Written beside the drop file, flushed, then renamed over it: the drop file
// is never missing, and never half-written.
void Door::RewriteDropFile() {
  std::vector<std::string> lines = ReadDropLines();
  std::string text;
  WithRetry([&] { text = BuildDropFile(lines, State.FairyFlag, State.TimeLeft); });
  std::string name = DropFilePath();
  std::string temp = State.GameDirectory + TempDropFileName(State.NodeNumber);
  WithRetry([&] {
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
  WithRetry([&] { DosRename(temp, name); });
}
