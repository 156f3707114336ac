/*
 * Loads a whole player file into memory as decoded records, failing with an AdminFailure, and
 * words the mismatch when its length is not a multiple of the record size.
 */
#include "admin/PlayerFileView.h"

#include "admin/AdminCommand.h"
#include "admin/TextForSysop.h"
#include "door/NumberText.h"
#include "platform/DosFiles.h"

PlayerFileView ReadPlayerFile(const std::string& path) {
  if (!DosFileExists(path)) throw AdminFailure{AdminExit::Problem, path + ": no such player file"};
  try {
    DosFile file = DosFile::Open(path, OpenMode::Input);
    PlayerFileView view;
    view.Length = file.Length();
    view.RecordCount = static_cast<int>(PlayerRecordCount(view.Length));
    // Runs to the door's count, which may include a last record cut short: 600 bytes count as 3
    // records, the third read from offset 472 with 128 bytes there.
    for (int n = 1; n <= view.RecordCount; ++n) {
      std::string bytes = file.ReadAt(int64_t(n - 1) * PlayerRecord::Size, PlayerRecord::Size);
      view.Records.push_back(DecodePlayerRecord(bytes));
    }
    return view;
  } catch (const RuntimeError& error) {
    throw AdminFailure{AdminExit::Problem, path + ": cannot be read: " + ErrorText(error)};
  }
}

// An empty file has nothing left over and gives an empty text too. For 600 bytes it reports 128
// left over after record 2, with the door counting 3.
std::string LeftOverText(const PlayerFileView& file) {
  if (file.LeftOver() == 0) return {};
  std::string text = std::to_string(file.Length) + " bytes, not a whole number of " +
                     std::to_string(PlayerRecord::Size) + "-byte records: ";
  if (file.WholeRecords() == 0) return text + "not even one record, so not a player file";
  return text + std::to_string(file.LeftOver()) + " bytes left over after record " +
         std::to_string(file.WholeRecords()) + " (the door counts " + std::to_string(file.RecordCount) +
         (file.RecordCount == 1 ? " record)" : " records)");
}
