// Reading and rewriting the host game's drop file INFO.<node>.
#include "door/BoundedLines.h"
#include "door/Door.h"
#include "door/DropFileFormat.h"
#include "door/Text.h"

std::string Door::DropFilePath() const { return State.Config.GameDirectory + DropFileName(State.Command.NodeNumber); }

StepResult<std::vector<std::string>> Door::ReadDropLines() {
  std::string name = DropFilePath();
  StepResult<OpenLines> read =
      ReadBoundedLines(*this, name, name + " NOT FOUND!!!, Terminating...", DropFileLines, DropFileMaxBytes);
  if (!read) return StepEnd::Ended;
  read->File.Close();
  return std::move(read->Lines);
}

Visit Door::ReadDropFile() {
  auto doing = Doing("reading the drop file");
  StepResult<std::vector<std::string>> lines = ReadDropLines();
  if (!lines) return Visit::Ended;
  StepResult<DropFileValues> drop = RunStep(ProgramStep, [&] {
    try {
      return ParseDropFile(*lines);
    } catch (const RuntimeError& e) {
      throw WithFileNote(e, DropFilePath(), lines->size(), DropFileLines);
    }
  });
  if (!drop) return Visit::Ended;
  State.Drop = *drop;
  Term.AnsiMode = State.Drop.AnsiMode ? 1 : 0;
  State.Time.SetLeft(State.Drop.TimeLeft);
  // A door of this node killed while it rewrote the drop file left its
  // temporary file; nothing else would ever remove it.
  DosFile::RemoveUniqueLeftovers(TempDropFilePath());
  return Visit::Stay;
}

std::string Door::TempDropFilePath() const {
  return State.Config.GameDirectory + TempDropFileName(State.Command.NodeNumber);
}

// Written beside the drop file, flushed, then renamed over it: the drop file
// is never missing, and never half-written. The temporary file is made
// afresh under a name of this process's own, so neither a link planted in
// the game folder nor a second door of the same node can take its place,
// and it gets the drop file's mode, owner and group before any byte.
Visit Door::RewriteDropFile() {
  auto doing = Doing("rewriting the drop file");
  StepResult<std::vector<std::string>> lines = ReadDropLines();
  if (!lines) return Visit::Ended;
  StepResult<std::string> text =
      RunStep(ProgramStep, [&] { return BuildDropFile(*lines, State.Drop.FairyFlag, State.Time.Left()); });
  if (!text) return Visit::Ended;
  std::string name = DropFilePath();
  std::string temp;
  StepResult<void> written = RunStep(FileStep, [&] {
    DosFile out = DosFile::CreateUnique(TempDropFilePath());
    temp = out.Path();
    try {
      out.TakeModeAndOwnerOf(name);
      out.Write(*text);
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
  if (!written) return Visit::Ended;
  return RunStep(FileStep, [&] { DosRename(temp, name); }).Flow();
}
