// Texts through PrintCoded, and host-coded texts through ConvertHostCodes
// and then PrintCoded (as the statistics screen shows a player's name), for
// ANSI and plain callers. The colour in force comes back after every text,
// a plain caller gets no escape byte that the text did not hold, an ANSI
// caller gets only complete colour sequences, and the local screen stays in
// bounds and out of any sequence.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "term/ColorOutput.h"
#include "term/HostCodes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int16_t ansiMode = data[0] & 1;
  const LineEnd lineEnd = (data[0] >> 1) & 1 ? LineEnd::NewLine : LineEnd::None;
  const bool hostCoded = (data[0] >> 2) & 1;
  std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  const bool textHasEscape = text.find('\x1b') != std::string::npos;

  VideoMemory video;
  RecordingScreenHost host;
  LocalScreen screen(video, host);
  screen.Prepare();
  PieceLine line;
  ColorOutput output(screen, line, ansiMode);
  // Any colour in force before, as the door's texts may leave it.
  output.SetColor(static_cast<int16_t>(data[1] & 15), static_cast<int16_t>(data[2] & 7),
                  static_cast<int16_t>(data[2] >> 7));
  line.pieces.clear();
  const ColorTriple before = output.CurrentColor;

  if (hostCoded) {
    ConvertHostCodes(output, ansiMode, text);
    Require(text.find('`') == std::string::npos, "every host code is converted or dropped");
    Require(output.CurrentColor == before, "ConvertHostCodes leaves the colour in force");
    if (!textHasEscape) {
      if (ansiMode == 1) Require(ColorSequencesComplete(text), "converted codes are complete sequences");
      else Require(text.find('\x1b') == std::string::npos, "no sequences for a plain caller");
    }
  }
  output.PrintCoded(text, lineEnd);
  const std::string sent = line.Joined();

  Require(output.CurrentColor == before, "PrintCoded restores the colour in force");
  // After the line end only the colour's restore may follow.
  if (lineEnd == LineEnd::NewLine)
    Require(ansiMode == 1 ? sent.find("\r\n") != std::string::npos : sent.ends_with("\r\n"),
            "line end sent");
  if (!textHasEscape) {
    if (ansiMode == 1) Require(ColorSequencesComplete(sent), "complete colour sequences");
    else Require(sent.find('\x1b') == std::string::npos, "no escape byte to a plain caller");
    Require(NextGlyphAttribute(screen, video) >= 0, "the local screen is not left inside a sequence");
    if (ansiMode != 1 && !hostCoded && text.find('|') == std::string::npos)
      Require(sent == text + (lineEnd == LineEnd::NewLine ? "\r\n" : ""), "text without codes is sent as it is");
  }
  RequireCursorInWindow(screen);
  return 0;
}
