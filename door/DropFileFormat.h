#pragma once
// The host game's per-node drop file INFO.<node>: fourteen text lines that
// describe the caller and the line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DropFileValues {
  int16_t PlayerNumber = 0;    // line 1
  bool AnsiMode = false;       // line 2 greater than 2
  bool FairyFlag = false;      // line 4 holds "YES"
  int16_t TimeLeft = 0;        // line 5
  std::string DropPlayerName;  // line 6, 30 characters
  int16_t PortNumber = 0;      // line 9
  int32_t BaudRate = 0;        // line 10
  int32_t OverrideBaudRate = 0;  // line 11
  bool UseFossil = false;      // line 12 holds "FOSSIL"
};

constexpr size_t DropFileLines = 14;
// Fourteen lines of at most 4096 bytes fit in this; a larger file is corrupt.
constexpr int64_t DropFileMaxBytes = 64 * 1024;

std::string DropFileName(int16_t node);      // "INFO." + node digits
// "INFO$$$$." + node digits; the rewrite adds "." + its process id.
std::string TempDropFileName(int16_t node);

// Reads the lines in order: RuntimeError 62 at the first missing one, 6 for
// a number too large for its field.
DropFileValues ParseDropFile(const std::vector<std::string>& lines);

// The rewritten file: the first fourteen lines, line 4 "FAIRY YES" or
// "FAIRY NO", line 5 the minutes left, every other line copied; each ends in
// CR LF. Throws RuntimeError 62 when a line is missing.
std::string BuildDropFile(const std::vector<std::string>& lines, bool fairyFlag, int16_t timeLeft);
