/*
 * Turns the drop file's lines into typed values and builds the text that replaces it, with no file
 * access of its own. Both directions fetch lines by number, counted from 1, so a short file fails
 * at its first missing line.
 */
#include "door/DropFileFormat.h"

#include "door/NumberText.h"
#include "door/PlayerRecord.h"
#include "door/Text.h"
#include "platform/RuntimeError.h"

namespace {
// Only the line is raised to upper case, so the word must be passed in capitals; "Fairy Yes" holds
// "YES".
bool Holds(const std::string& line, std::string_view word) {
  return UpperCase(line).find(word) != std::string::npos;
}
}  // namespace

std::string DropFileName(int16_t node) { return "INFO." + std::to_string(node); }
std::string TempDropFileName(int16_t node) { return "INFO$$$$." + std::to_string(node); }

DropFileValues ParseDropFile(const std::vector<std::string>& lines) {
  DropFileValues v;
  v.PlayerNumber = RoundToInt16(ReadNumber(LineAt(lines, 1)));
  v.AnsiMode = ReadNumber(LineAt(lines, 2)) > 2;  // compared before any rounding
  // Unused lines are still fetched, so that a missing one raises its error.
  LineAt(lines, 3);
  v.FairyFlag = Holds(LineAt(lines, 4), "YES");
  v.TimeLeft = RoundToInt16(ReadNumber(LineAt(lines, 5)));
  v.DropPlayerName = PadText(LineAt(lines, 6), 30);
  LineAt(lines, 7);
  LineAt(lines, 8);
  v.PortNumber = RoundToInt16(ReadNumber(LineAt(lines, 9)));
  v.BaudRate = RoundToInt32(ReadNumber(LineAt(lines, 10)));
  v.OverrideBaudRate = RoundToInt32(ReadNumber(LineAt(lines, 11)));
  v.UseFossil = Holds(LineAt(lines, 12), "FOSSIL");
  LineAt(lines, 13);
  LineAt(lines, 14);
  return v;
}

std::string BuildDropFile(const std::vector<std::string>& lines, bool fairyFlag, int16_t timeLeft) {
  std::string out;
  for (size_t n = 1; n <= DropFileLines; ++n) {
    const std::string& read = LineAt(lines, n);
    if (n == 4)
      out += fairyFlag ? "FAIRY YES" : "FAIRY NO";
    else if (n == 5)
      out += std::to_string(timeLeft);
    else
      out += read;
    out += "\r\n";
  }
  return out;
}
