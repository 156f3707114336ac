#pragma once
// Colour-coded output: every text the caller sees goes through here, first
// to the local screen, then to the caller's line.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Line.h"
#include "term/LocalScreen.h"

// Whether a printed text ends the line (CR LF) or leaves the cursor after it.
enum class LineEnd { None, NewLine };

struct ColorTriple {
  int16_t Foreground = 3;
  int16_t Background = 0;
  int16_t Blink = 0;
  bool operator==(const ColorTriple&) const = default;
};

class ColorOutput {
 public:
  ColorOutput(LocalScreen& screen, Line& line, const int16_t& ansiMode);

  std::string BuildColorSequence(int16_t foreground, int16_t background, int16_t blink);
  void SetColor(int16_t foreground, int16_t background, int16_t blink);
  void PrintInColor(int16_t foreground, int16_t background, int16_t blink,
                    std::string_view text, LineEnd lineEnd);
  void PrintCoded(std::string_view text, LineEnd lineEnd);
  void ClearScreen();
  // One piece: local screen first, then the caller.
  void WritePiece(std::string_view bytes);

  ColorTriple CurrentColor;

 private:
  // What the last sequence built set, so the next leaves out what it keeps.
  int16_t lastBlink_ = 0;
  int16_t lastBackground_ = 0;
  LocalScreen& screen_;
  Line& line_;
  const int16_t& ansiMode_;
};
