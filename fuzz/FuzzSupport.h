#pragma once
// What the fuzz targets share: a check that stops the run with a message,
// the local screen's bounds, complete colour sequences, and a scratch file
// for inputs that the door reads from disk. The screen host and the line
// that records are the terminal tests' own.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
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

// The cursor inside the window of all 80 columns and rows 1 to `bottom`
// (24 as start-up leaves it, 25 as the exit sets it).
inline void RequireCursorInWindow(const LocalScreen& s, int bottom = VideoMemory::Rows - 1) {
  const ScreenPosition cursor = s.Cursor();
  Require(cursor.Row >= 1 && cursor.Row <= bottom, "cursor row");
  Require(cursor.Column >= 1 && cursor.Column <= VideoMemory::Columns, "cursor column");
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

// An input read as a script of steps: its bytes in order, zeros once it runs
// out, so every input is a whole script.
class FuzzScript {
 public:
  FuzzScript(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // The next n bytes, fewer at the end.
  std::string Bytes(size_t n) {
    n = std::min(n, size_ - at_);
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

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
