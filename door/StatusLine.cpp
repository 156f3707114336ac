/*
 * Composes row 25 as text pieces and writes them into the video memory, leaving the row alone
 * while it would show the same. Show picks the minutes or the statistics and remembers what it
 * drew for the next comparison. ShowChat takes the row over in between and sets a flag, which
 * makes the next Show draw even if its values are unchanged.
 */
#include "door/StatusLine.h"

#include <utility>

#include "door/NumberText.h"
#include "platform/RuntimeError.h"

namespace {
const char* const kTrueFalseText[] = {"FALSE", "TRUE"};

// Digits left-aligned in `width` characters, one more for a minus sign.
std::string NumberField(int64_t value, size_t width) {
  std::string digits = std::to_string(value);
  // The extra place keeps the digits' room but moves what follows: 625 in width 6 fills six
  // characters, -5 fills seven.
  if (value < 0) ++width;
  if (digits.size() < width) digits.resize(width, ' ');
  return digits;
}
}  // namespace

void WriteStatusRow(VideoMemory& video, const LocalScreen& screen, uint8_t attribute,
                    const std::vector<RowPiece>& pieces) {
  bool hidden = screen.CursorVisible();
  if (hidden) video.CursorShown = false;
  video.FillRow(StatusRow, 1, VideoMemory::Columns, ' ', attribute);
  for (const RowPiece& piece : pieces) {
    for (size_t i = 0; i < piece.Text.size(); ++i) {
      int column = piece.Column + static_cast<int>(i);
      if (column >= 1 && column <= VideoMemory::Columns)
        video.Put(StatusRow, column, static_cast<uint8_t>(piece.Text[i]), attribute);
    }
  }
  if (hidden) {
    video.CursorRow = screen.Cursor().Row;
    video.CursorColumn = screen.Cursor().Column;
    video.CursorShown = true;
  }
}

std::vector<RowPiece> NormalStatusPieces(const std::string& statusText, const std::string& doorName,
                                         const std::string& doorVersion, int16_t timeLeft) {
  std::string name = TrimRight(doorName), version = TrimRight(doorVersion);
  // Centres the door's name and version: with 10 and 4 characters, 41 - 7 = 34, so with the blank
  // between them they fill columns 34 to 48.
  int nameColumn = 41 - static_cast<int>((name.size() + version.size()) / 2);
  // The order matters: a long caller text runs on under the door's name, and the later piece
  // overwrites it there.
  return {{1, " " + TrimRight(statusText)},
          {nameColumn, name + " " + version},
          {67, "TimeLeft:" + NumberText(int64_t{timeLeft})}};
}

std::string BuildDebugLine(const PlayerRecord& r) {
  // The flag indexes a table of two texts below, so it is checked before the lookup.
  if (r.HsFlag < 0 || r.HsFlag > 1) throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
  return "Hp" + NumberField(r.HitPoints, 6) + "Mh" + NumberField(r.MaxHitPoints, 6) + "Xp" +
         NumberField(r.Experience, 9) + "Go" + NumberField(r.GoldOnHand, 9) + "St" +
         NumberField(r.Strength, 6) + "De" + NumberField(r.Defence, 6) + "Ch" +
         NumberField(r.Charm, 6) + "Ge" + NumberField(r.Gems, 6) + "Hs" +
         kTrueFalseText[r.HsFlag][0] + "  ";
}

void StatusLine::ShowChat(int16_t timeLeft) {
  WriteStatusRow(video_, screen_, StatusLineAttribute,
                 {{1, " " + TrimRight(text_)},
                  {31, "Chat with the SysOp: time paused"},
                  {67, "TimeLeft:" + NumberText(int64_t{timeLeft})}});
  chatShown_ = true;
}

void StatusLine::Show(int16_t timeLeft, const PlayerRecord& record) {
  const bool afterChat = std::exchange(chatShown_, false);
  if (!debugLine_) {
    if (timeLeft == lastTimeShown_ && !afterChat) return;
    WriteStatusRow(video_, screen_, StatusLineAttribute, NormalStatusPieces(text_, doorName_, doorVersion_, timeLeft));
    lastTimeShown_ = timeLeft;
    return;
  }
  // Built on every call, so a bad flag raises its error even when nothing would be redrawn.
  std::string line = BuildDebugLine(record);
  if (line == lastDebugShown_ && !afterChat) return;
  WriteStatusRow(video_, screen_, StatusLineAttribute, {{1, line}});
  lastDebugShown_ = line;
}
