#pragma once
// Small stand-ins shared by the terminal tests.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fakes/FakePlatform.h"
#include "platform/Line.h"
#include "term/ColorOutput.h"
#include "term/LocalScreen.h"

inline std::string Esc(std::string_view rest) { return "\x1b" + std::string(rest); }

// A row of the cell buffer without its trailing blanks.
inline std::string TrimmedRow(const VideoMemory& video, int row) {
  std::string text = RowText(video, row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The attribute the screen draws its next glyph in, seen by drawing "@" at
// the cursor (a window as wide as the screen); -1 when it did not draw
// there: the parser was inside a sequence.
inline int NextGlyphAttribute(LocalScreen& screen, VideoMemory& video) {
  const ScreenPosition at = screen.Cursor();
  video.Put(at.Row, at.Column, 0, 0);
  screen.LocalWrite("@");
  // A glyph in the bottom row's last cell scrolls the window up a row.
  const ScreenPosition after = screen.Cursor();
  const int row = at.Column == VideoMemory::Columns && after.Row == at.Row && after.Column == 1 ? at.Row - 1 : at.Row;
  return video.CharAt(row, at.Column) == '@' ? video.AttrAt(row, at.Column) : -1;
}

// What the local screen sends out: cursor reports and bell tones.
struct RecordingScreenHost : LocalScreenHost {
  void SendToCaller(std::string_view bytes) override { sent.append(bytes); }
  void Tone(int hertz, int milliseconds) override { tones.emplace_back(hertz, milliseconds); }
  std::string sent;
  std::vector<std::pair<int, int>> tones;
};

// A caller's line that keeps every WriteText call as its own piece.
struct PieceLine : Line {
  bool OpenPort(int, int16_t&, int, int, int32_t, int16_t, bool) override { return true; }
  void SetCarrierWatch(int) override {}
  int CharWaiting() override { return 0; }
  uint8_t ReadChar() override { return 0; }
  void WriteText(std::string_view bytes) override {
    if (onWrite) onWrite(bytes);
    pieces.emplace_back(bytes);
  }
  void SetDtr(bool) override {}
  void ClosePort() override {}
  void Flush() override {}
  int ReadFd() const override { return -1; }
  void SetCarrierLostHandler(std::function<void()>) override {}
  bool IsOpen() const override { return true; }

  std::string Joined() const {
    std::string all;
    for (const auto& piece : pieces) all += piece;
    return all;
  }

  std::vector<std::string> pieces;
  std::function<void(std::string_view)> onWrite;
};

// Colour output over a prepared local screen and a piece-keeping line.
struct OutputRig {
  OutputRig() {
    screen.Prepare();
    screen.ClearWindow();
  }
  VideoMemory video;
  RecordingScreenHost host;
  LocalScreen screen{video, host};
  PieceLine line;
  int16_t ansiMode = 1;
  ColorOutput output{screen, line, ansiMode};
};
