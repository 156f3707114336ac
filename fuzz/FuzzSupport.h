#pragma once
// What the fuzz targets share: a check that stops the run with a message,
// the local screen's bounds, complete colour sequences, and a scratch file
// for inputs that the door reads from disk. The screen host and the line
// that records are the terminal tests' own.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "door/Text.h"
#include "platform/DosFiles.h"
#include "term/LocalScreen.h"
#include "term/TermTestSupport.h"

inline void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

// Cursor, window and write position inside the 80 x 25 screen.
inline void RequireScreenInBounds(const LocalScreen& s, size_t videoBytes) {
  const ScreenWindow& w = s.Window();
  const ScreenPosition cursor = s.Cursor();
  Require(w.Top >= 1 && w.Bottom <= VideoMemory::Rows, "window rows");
  Require(w.Left >= 1 && w.Right <= VideoMemory::Columns, "window columns");
  Require(cursor.Row >= w.Top && cursor.Row <= w.Bottom, "cursor row");
  Require(cursor.Column >= w.Left && cursor.Column <= w.Right, "cursor column");
  Require(s.WriteOffset() >= 0 && s.WriteOffset() + 1 < static_cast<int32_t>(videoBytes), "write offset");
  Require(s.ParamCount() >= 0 && s.ParamCount() <= 10, "parameter count");
}

// Every escape byte that we generated starts a complete colour sequence
// (ESC [ digits and semicolons m): one left open would eat the caller's text.
inline bool ColorSequencesComplete(std::string_view sent) {
  for (size_t at = sent.find('\x1b'); at != std::string_view::npos; at = sent.find('\x1b', at + 1)) {
    size_t i = at + 1;
    if (i >= sent.size() || sent[i] != '[') return false;
    for (++i; i < sent.size() && ((sent[i] >= '0' && sent[i] <= '9') || sent[i] == ';'); ++i) {
    }
    if (i >= sent.size() || sent[i] != 'm') return false;
  }
  return true;
}

// One file, rewritten for every input, read back through the door's own
// file services (line ends, overlong lines, a last line without an end).
class ScratchFile {
 public:
  ScratchFile() {
    char name[] = "/tmp/pawnshop-fuzz-XXXXXX";
    int fd = mkstemp(name);
    Require(fd >= 0, "scratch file");
    close(fd);
    path_ = name;
  }
  ~ScratchFile() { unlink(path_.c_str()); }

  std::vector<std::string> Lines(std::string_view bytes, size_t count, int64_t maxBytes) {
    {
      DosFile out = DosFile::Open(path_, OpenMode::Output);
      out.Write(bytes);
      out.Close();
    }
    DosFile in = DosFile::Open(path_, OpenMode::Input);
    return ReadTextLines(in, count, maxBytes);
  }

 private:
  std::string path_;
};
