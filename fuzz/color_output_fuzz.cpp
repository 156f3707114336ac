// The door's texts one after another on one ColorOutput, as a visit prints
// them: the input's first byte picks an ANSI or a plain caller, then each
// step (see Step below) sets a colour, prints a pipe-coded text, a host-coded
// one (through ConvertHostCodes, as the statistics screen shows a player's
// name), a text in a colour of its own, or clears the screen. After every
// step the colour in force is what the step leaves (PrintCoded and the host
// codes restore it), a plain caller got no escape byte that the text did not
// hold, an ANSI caller only complete colour sequences, and the local screen
// stays in bounds and, while no text held an escape, out of any sequence.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "term/ColorOutput.h"
#include "term/HostCodes.h"

namespace {

enum Step : uint8_t { SetColor, Coded, HostCoded, InColor, Clear, StepCount };

// A text of up to 255 bytes, its length first.
std::string Text(FuzzScript& script) { return script.Bytes(script.Byte()); }

// A colour the door's texts use: foreground 0-15, background 0-7, blink 0/1.
ColorTriple ColorFrom(FuzzScript& script) {
  uint8_t a = script.Byte(), b = script.Byte();
  return {static_cast<int16_t>(a & 15), static_cast<int16_t>(b & 7), static_cast<int16_t>(b >> 7)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int16_t ansiMode = data[0] & 1;
  FuzzScript script(data + 1, size - 1);

  VideoMemory video;
  RecordingScreenHost host;
  LocalScreen screen(video, host);
  screen.Prepare();
  PieceLine line;
  ColorOutput output(screen, line, ansiMode);
  bool escapeSeen = false;  // a text's own escape may leave the local screen inside a sequence

  while (script.More()) {
    line.pieces.clear();
    const ColorTriple before = output.CurrentColor;
    ColorTriple after = before;
    std::string text;
    LineEnd lineEnd = LineEnd::None;
    switch (script.Byte() % StepCount) {
      case SetColor: {
        ColorTriple c = ColorFrom(script);
        output.SetColor(c.Foreground, c.Background, c.Blink);
        after = c;
        break;
      }
      case Coded:
        lineEnd = script.Byte() & 1 ? LineEnd::NewLine : LineEnd::None;
        text = Text(script);
        output.PrintCoded(text, lineEnd);
        if (ansiMode != 1 && text.find_first_of("|\x1b") == std::string::npos)
          Require(line.Joined() == text + (lineEnd == LineEnd::NewLine ? "\r\n" : ""),
                  "text without codes is sent as it is");
        break;
      case HostCoded: {
        lineEnd = script.Byte() & 1 ? LineEnd::NewLine : LineEnd::None;
        text = Text(script);
        std::string converted = text;
        ConvertHostCodes(output, ansiMode, converted);
        Require(converted.find('`') == std::string::npos, "every host code is converted or dropped");
        Require(output.CurrentColor == before, "ConvertHostCodes leaves the colour in force");
        if (text.find('\x1b') == std::string::npos) {
          if (ansiMode == 1) Require(ColorSequencesComplete(converted), "converted codes are complete sequences");
          else Require(converted.find('\x1b') == std::string::npos, "no sequences for a plain caller");
        }
        output.PrintCoded(converted, lineEnd);
        break;
      }
      case InColor: {
        ColorTriple c = ColorFrom(script);
        lineEnd = script.Byte() & 1 ? LineEnd::NewLine : LineEnd::None;
        text = script.Byte() & 1 ? "\b" : Text(script);
        output.PrintInColor(c.Foreground, c.Background, c.Blink, text, lineEnd);
        if (c != ColorTriple{0, 0, 0}) after = c;
        break;
      }
      case Clear:
        output.ClearScreen();
        Require(line.Joined() == (ansiMode == 1 ? "\x1b[2J\x1b[H" : "\x0c"), "a clear is the clear alone");
        continue;
    }
    const std::string sent = line.Joined();
    const bool textHasEscape = text.find('\x1b') != std::string::npos;
    escapeSeen = escapeSeen || textHasEscape;

    Require(output.CurrentColor == after, "the colour in force is the step's");
    if (lineEnd == LineEnd::NewLine && text != "\b")
      // A text that ends in LF alone gets the CR after it: the line ends all the same.
      Require(sent.find("\r\n") != std::string::npos || sent.find("\n\r") != std::string::npos, "line end sent");
    if (!textHasEscape) {
      if (ansiMode == 1) Require(ColorSequencesComplete(sent), "complete colour sequences");
      else Require(sent.find('\x1b') == std::string::npos, "no escape byte to a plain caller");
    }
    if (!escapeSeen) Require(NextGlyphAttribute(screen, video) >= 0, "the local screen is not left inside a sequence");
    RequireCursorInWindow(screen);
  }
  return 0;
}
