#pragma once
// PLAYER.DAT as the door counts and reads it, opened for reading only.
#include <cstdint>
#include <string>
#include <vector>

#include "door/PlayerRecord.h"

struct PlayerFileView {
  int64_t Length = 0;
  // The door's count: the length over 236, halves to the even neighbour, so
  // a last record cut short still counts when half of it or more is there.
  int RecordCount = 0;
  std::vector<PlayerRecord> Records;  // record n is Records[n - 1]

  // Bytes after the last whole record: a file cut short, or not a player file.
  int64_t LeftOver() const { return Length % PlayerRecord::Size; }
  int64_t WholeRecords() const { return Length / PlayerRecord::Size; }
};

// What a file that is not a whole number of records holds, in words; empty
// for one that is.
std::string LeftOverText(const PlayerFileView& file);

// An AdminFailure in plain words when the file is missing or unreadable.
PlayerFileView ReadPlayerFile(const std::string& path);
