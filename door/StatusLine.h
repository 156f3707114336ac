#pragma once
// Row 25 of the sysop's console: the status line, and the rows other
// framework messages put there. Written straight into the video memory.
#include <cstdint>
#include <string>
#include <vector>

#include "door/PlayerRecord.h"
#include "platform/VideoMemory.h"
#include "term/LocalScreen.h"

constexpr uint8_t StatusLineAttribute = 0x2F;   // bright white on green
constexpr uint8_t WaitMessageAttribute = 0xF0;  // black on white
constexpr int StatusRow = 25;

struct RowPiece {
  int Column;  // from 1; text left of column 1 or right of 80 is cut off
  std::string Text;
};

// Blanks row 25 in `attribute` and writes the pieces; while it writes, a
// shown hardware cursor is hidden, then put back at the local cursor.
void WriteStatusRow(VideoMemory& video, const LocalScreen& screen, uint8_t attribute,
                    const std::vector<RowPiece>& pieces);

// The normal line's pieces: caller, door name and version, time left.
std::vector<RowPiece> NormalStatusPieces(const std::string& statusText, const std::string& doorName,
                                         const std::string& doorVersion, int16_t timeLeft);

// The statistics line of /DB. A value wider than its field is shown whole.
// Throws RuntimeError 9 for an HsFlag other than 0 or 1.
std::string BuildDebugLine(const PlayerRecord& record);
