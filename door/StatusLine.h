#pragma once
// Row 25 of the sysop's console: the status line, and the rows other
// framework messages put there. Written straight into the video memory.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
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

// The sysop's status line on row 25, drawn only when it would show
// something new. Given the screen it writes to, told the door's name,
// version and /DB switch once they are known, and at each call what it
// shows.
class StatusLine {
 public:
  StatusLine(VideoMemory& video, const LocalScreen& screen) : video_(video), screen_(screen) {}

  void SetDoor(std::string doorName, std::string doorVersion) {
    doorName_ = std::move(doorName);
    doorVersion_ = std::move(doorVersion);
  }
  // /DB: the record's statistics in place of the minutes.
  void ShowDebugLine(bool on) { debugLine_ = on; }

  // The caller named on the line, in its 50 characters.
  void SetCaller(std::string_view callerName) { text_ = PadText(callerName, 50); }
  const std::string& Caller() const { return text_; }

  // The normal line with the minutes left, or with /DB the record's
  // statistics (RuntimeError 9 for a bad HsFlag).
  void Show(int16_t timeLeft, const PlayerRecord& record);
  // During a chat with the sysop: the caller, that the time is paused, and
  // the minutes left. The next Show draws its own line again.
  void ShowChat(int16_t timeLeft);
  // The minutes shown are older than `timeLeft`: the next Show redraws.
  bool Behind(int16_t timeLeft) const { return chatShown_ || (!debugLine_ && timeLeft != lastTimeShown_); }

 private:
  VideoMemory& video_;
  const LocalScreen& screen_;
  std::string doorName_;     // 30 characters
  std::string doorVersion_;  // 10 characters
  bool debugLine_ = false;

  std::string text_;  // 50 characters
  int16_t lastTimeShown_ = 0;
  std::string lastDebugShown_;
  bool chatShown_ = false;
};
