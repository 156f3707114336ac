// Colour-coded output. Every piece (a colour sequence, a run of text, a line
// end) goes to the local screen first and then to the caller, so that the
// sysop's copy is built from the very bytes the caller gets.
#include "term/ColorOutput.h"

#include <array>
#include <cctype>

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kErasePrevious = "\b \b";

// Indexed by PC colour 0 to 7; the bright half 8 to 15 reuses them.
constexpr std::array<std::string_view, 8> kBackgroundCodes{"40;", "44;", "42;", "46;",
                                                           "41;", "45;", "43;", "47;"};
constexpr std::array<std::string_view, 8> kForegroundCodes{"30m", "34m", "32m", "36m",
                                                           "31m", "35m", "33m", "37m"};

// A code is a bar, at most two characters and a closing bar.
constexpr size_t kMaxCodeDigits = 2;

// The number of a code, read the way the door always read it: leading
// blanks, a sign, then digits; no number at all gives 0.
int16_t CodeNumber(std::string_view digits) {
  size_t i = 0;
  while (i < digits.size() && digits[i] == ' ') ++i;
  bool negative = i < digits.size() && digits[i] == '-';
  if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) ++i;
  int value = 0;
  for (; i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i])); ++i) {
    value = value * 10 + (digits[i] - '0');
  }
  return static_cast<int16_t>(negative ? -value : value);
}

std::string WithLineEnd(std::string_view text) {
  std::string out(text);
  if (out.empty()) return " \r\n";
  if (out.ends_with(kLineEnd)) return out;
  if (out.back() == '\r') return out + "\n";
  if (out.back() == '\n') return out + "\r";
  return out + std::string(kLineEnd);
}

}  // namespace

ColorOutput::ColorOutput(LocalScreen& screen, Line& line, const int16_t& ansiMode)
    : screen_(screen), line_(line), ansiMode_(ansiMode) {}

void ColorOutput::WritePiece(std::string_view bytes) {
  if (bytes.empty()) return;
  screen_.LocalWrite(bytes);
  line_.WriteText(bytes);
}

// A foreground outside 0 to 15 is folded into the palette (fg & 15), so the
// sequence always ends in a colour and its "m": a sequence left open would
// swallow the caller's next bytes.
std::string ColorOutput::BuildColorSequence(int16_t foreground, int16_t background,
                                            int16_t blink) {
  const int fg = foreground & 15;
  // At most ESC [ 0;5; 1; 4x; 3xm: fourteen bytes, built in place.
  char sequence[16] = {'\x1b', '['};
  size_t length = 2;
  auto add = [&](std::string_view part) { length += part.copy(sequence + length, part.size()); };
  const bool blinkChanged = blink != lastBlink_;
  if (blinkChanged) {
    add(blink == 1 ? "0;5;" : "0;");
    lastBlink_ = blink;
  }
  if (fg >= 8) {
    add("1;");
  } else if (!blinkChanged) {
    add("0;");  // a blink change has already reset the attributes
  }
  if (background != lastBackground_ && background >= 0 && background <= 7) {
    add(kBackgroundCodes[background]);
  }
  lastBackground_ = background;
  add(kForegroundCodes[fg & 7]);
  return std::string(sequence, length);
}

void ColorOutput::SetColor(int16_t foreground, int16_t background, int16_t blink) {
  CurrentColor = {foreground, background, blink};
  if (ansiMode_ != 1) return;
  WritePiece(BuildColorSequence(foreground, background, blink));
}

void ColorOutput::PrintInColor(int16_t foreground, int16_t background, int16_t blink,
                               std::string_view text, LineEnd lineEnd) {
  const ColorTriple requested{foreground, background, blink};
  if (requested != ColorTriple{0, 0, 0} && requested != CurrentColor) {
    SetColor(foreground, background, blink);
  }
  if (text == "\b") {
    WritePiece(kErasePrevious);
  } else if (lineEnd == LineEnd::NewLine) {
    WritePiece(WithLineEnd(text));
  } else {
    WritePiece(text);
  }
}

// Texts without a bar are written as they are. A bar that is not closed
// within three positions is no code: the text from that bar on is written
// as plain text, and the line end and the restore still follow.
void ColorOutput::PrintCoded(std::string_view text, LineEnd lineEnd) {
  const ColorTriple saved = CurrentColor;
  size_t bar = text.find('|');
  WritePiece(text.substr(0, bar));
  while (bar != std::string_view::npos) {
    size_t close = text.find('|', bar + 1);
    if (close == std::string_view::npos || close - bar - 1 > kMaxCodeDigits) {
      WritePiece(text.substr(bar));
      break;
    }
    SetColor(CodeNumber(text.substr(bar + 1, close - bar - 1)), 0, 0);
    bar = text.find('|', close + 1);
    WritePiece(text.substr(close + 1, bar == std::string_view::npos ? bar : bar - close - 1));
  }
  if (lineEnd == LineEnd::NewLine) WritePiece(kLineEnd);
  if (CurrentColor != saved) SetColor(saved.Foreground, saved.Background, saved.Blink);
}

// The clearing bytes go to the caller only: the local window is cleared
// directly (a form feed through the local screen would also reset its
// attribute). Most terminals leave the cursor where it was on ESC[2J, so
// the home follows it: the next screen starts at the top, as it does here.
void ColorOutput::ClearScreen() {
  screen_.ClearWindow();
  line_.WriteText(ansiMode_ == 1 ? "\x1b[2J\x1b[H" : "\x0c");
}
