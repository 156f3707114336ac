// Reading and rewriting the host game's drop file INFO.<node>.
#include "door/DropFile.h"

#include <algorithm>

#include "door/BoundedLines.h"
#include "door/Text.h"

namespace {
void RemoveQuietly(const std::string& path) {
  try {
    DosDelete(path);
  } catch (const RuntimeError&) {
  }
}
}  // namespace

std::string DropFile::Path() const { return gameDirectory_ + DropFileName(node_); }

std::string DropFile::TempPath() const { return gameDirectory_ + TempDropFileName(node_); }

Outcome<std::vector<std::string>> DropFile::ReadLines() {
  std::string name = Path();
  Outcome<OpenLines> read =
      ReadBoundedLines(steps_, name, ResolvePath(name) + " NOT FOUND!!!, Terminating...", DropFileLines, DropFileMaxBytes);
  if (!read || steps_.RunStep(FileStep, [&] { read->File.Close(); }).Flow() == Visit::Ended) return Visit::Ended;
  return std::move(read->Lines);
}

Outcome<DropFileValues> DropFile::Read() {
  auto doing = steps_.Doing("reading the drop file");
  Outcome<std::vector<std::string>> lines = ReadLines();
  if (!lines) return Visit::Ended;
  Outcome<DropFileValues> drop = steps_.RunStep(ProgramStep, [&] {
    try {
      return ParseDropFile(*lines);
    } catch (const RuntimeError& e) {
      throw WithFileNote(e, Path(), lines->size(), DropFileLines);
    }
  });
  if (!drop) return Visit::Ended;
  // A door of this node killed while it rewrote the drop file left its
  // temporary file; nothing else would ever remove it.
  DosFile::RemoveUniqueLeftovers(TempPath());
  return drop;
}

// Written beside the drop file, flushed, then renamed over it: the drop file
// is never missing, and never half-written. The temporary file is made
// afresh under a name of this process's own, so neither a link planted in
// the game folder nor a second door of the same node can take its place,
// and it gets the drop file's mode, owner and group before any byte.
Outcome<> DropFile::Rewrite(bool fairyFlag, int16_t timeLeft) {
  auto doing = steps_.Doing("rewriting the drop file");
  Outcome<std::vector<std::string>> lines = ReadLines();
  if (!lines) return Visit::Ended;
  // No time left is 0 minutes for the game, however far below the count went.
  int16_t minutes = std::max<int16_t>(timeLeft, 0);
  Outcome<std::string> text = steps_.RunStep(ProgramStep, [&] { return BuildDropFile(*lines, fairyFlag, minutes); });
  if (!text) return Visit::Ended;
  std::string name = Path();
  std::string temp;
  Outcome<void> written = steps_.RunStep(FileStep, [&] {
    DosFile out = DosFile::CreateUnique(TempPath());
    temp = out.Path();
    try {
      out.TakeModeAndOwnerOf(name);
      out.Write(*text);
      sync_.SyncToDisk(out);
      out.Close();
    } catch (const RuntimeError&) {
      RemoveQuietly(temp);
      throw;
    }
  });
  if (!written) return Visit::Ended;
  if (steps_.RunStep(FileStep, [&] { DosRename(temp, name); })) return {};
  // Given up: the copy must not wait for the node's next visit to go.
  RemoveQuietly(temp);
  return Visit::Ended;
}
