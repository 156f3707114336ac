// A drop file as the host game might leave it, read through the door's own
// line reading and parsed; then rewritten as the exit does and read again.
// Only 62 (short or corrupt file) and 6 (a number too large) may come out; the rewrite
// has exactly fourteen lines, carries the fairy flag and the minutes left,
// and every other value reads back as before.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "door/DropFileFormat.h"

namespace {
void RequireSameLine(const std::vector<std::string>& a, const std::vector<std::string>& b, size_t n) {
  Require(a[n - 1] == b[n - 1], "a copied line comes back as it was");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchFile file;
  std::vector<std::string> lines;
  DropFileValues v;
  try {
    lines = file.Lines(std::string_view(reinterpret_cast<const char*>(data), size), DropFileLines, DropFileMaxBytes);
    v = ParseDropFile(lines);
  } catch (const RuntimeError& e) {
    Require(e.Number == ErrorNumber::InputPastEnd || e.Number == ErrorNumber::Overflow,
            "only 62 or 6 from a drop file");
    return 0;
  }
  Require(v.AnsiMode == 0 || v.AnsiMode == 1, "AnsiMode is a flag");
  Require(v.FairyFlag == 0 || v.FairyFlag == 1, "FairyFlag is a flag");
  Require(v.UseFossil == 0 || v.UseFossil == 1, "UseFossil is a flag");
  Require(v.DropPlayerName.size() == 30, "the name is 30 characters");

  // The minutes the exit writes back may be anything the sysop's keys and
  // the clock made of them.
  const int16_t timeLeft = static_cast<int16_t>(v.TimeLeft * 7 - v.PortNumber);
  const int16_t fairy = v.FairyFlag ^ v.UseFossil;
  std::string rewritten = BuildDropFile(lines, fairy, timeLeft);
  auto again = file.Lines(rewritten, DropFileLines + 1, DropFileMaxBytes);
  Require(again.size() == DropFileLines, "the rewrite has fourteen lines");
  Require(again[3] == (fairy == 1 ? "FAIRY YES" : "FAIRY NO"), "line 4 is the fairy flag");
  Require(again[4] == std::to_string(timeLeft), "line 5 is the minutes left");
  for (size_t n : {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14}) RequireSameLine(lines, again, n);
  DropFileValues w = ParseDropFile(again);
  Require(w.PlayerNumber == v.PlayerNumber && w.AnsiMode == v.AnsiMode && w.PortNumber == v.PortNumber &&
              w.BaudRate == v.BaudRate && w.OverrideBaudRate == v.OverrideBaudRate &&
              w.UseFossil == v.UseFossil && w.DropPlayerName == v.DropPlayerName,
          "the rewritten file reads the same");
  Require(w.FairyFlag == fairy && w.TimeLeft == timeLeft, "the written values read back");
  return 0;
}
