#pragma once
// The caller's record in the host game's player file PLAYER.DAT: fixed
// 236-byte records, shared by every node. Each read and write takes a short
// lock on the caller's range; the save reads the slot again under its lock.
#include <cstdint>
#include <string>
#include <string_view>

#include "door/PlayerRecord.h"
#include "door/StepRunner.h"
#include "platform/FileSync.h"

class PlayerFile {
 public:
  // Its file steps run in `steps`, which also ends the run when one fails.
  PlayerFile(StepRunner& steps, FileSync& sync) : steps_(steps), sync_(sync) {}

  // Where the file lies, and how long another node's lock on a record is
  // waited for before it counts as error 70 and goes to the retry.
  void Locate(std::string path, int lockBoundMs);
  // The record of the drop file's player number (record number one more).
  Outcome<> Load(int playerNumber);
  // Writes the record only while the caller's slot still holds `callerName`
  // (as start-up compared it); false when it no longer does, and nothing is
  // written. Once written, the record is unflushed until Sync or Flush.
  Outcome<bool> Save(std::string_view callerName);
  // Flushes the written record to the disk with the usual tries.
  Outcome<> Sync();
  void Flush();  // one try, no retry

  const std::string& Path() const { return path_; }
  int16_t RecordNumber() const { return recordNumber_; }
  // The record as it stands; the visit changes it.
  PlayerRecord& Record() { return record_; }
  const PlayerRecord& Record() const { return record_; }
  bool Unflushed() const { return unflushed_; }
  // The record written back differs from the one loaded.
  bool Changed() const { return changed_; }

 private:
  // What a read of the caller's record found.
  enum class RecordRead { Done, PastTheEnd, NoFile };
  Outcome<RecordRead> ReadRecordAt(std::string& bytes);
  // False when the slot no longer holds the caller.
  Outcome<bool> WriteCallerSlot(std::string_view bytes, std::string_view callerName);

  StepRunner& steps_;
  FileSync& sync_;
  std::string path_;
  int lockBoundMs_ = 0;
  int16_t recordNumber_ = 0;
  PlayerRecord record_;
  PlayerRecord asLoaded_;  // what the visit changed is judged against it
  bool unflushed_ = false;
  bool changed_ = false;
};
