// The host game's player file PLAYER.DAT: fixed 236-byte records, shared by
// every node. Each read and write takes a short lock on the caller's range.
#include "door/PlayerFile.h"

#include <limits>
#include <utility>

#include "door/FileExists.h"
#include "platform/DosFiles.h"

namespace {
constexpr int64_t kRecordSize = PlayerRecord::Size;

int64_t RecordOffset(int number) {
  if (number <= 0) throw RuntimeError(ErrorNumber::BadRecordNumber);
  return (number - 1) * kRecordSize;
}

// The name check of start-up, on the slot as it is now.
bool SlotHoldsCaller(DosFile& file, int64_t at, std::string_view callerName) {
  if (at / kRecordSize + 1 > PlayerRecordCount(file.Length())) return false;
  std::string bytes = file.ReadAt(at, kRecordSize);
  return !bytes.empty() && PlayerNamesMatch(callerName, DecodePlayerRecord(bytes).PlayerName);
}

}  // namespace

void PlayerFile::Locate(std::string path, int lockBoundMs) {
  path_ = std::move(path);
  lockBoundMs_ = lockBoundMs;
}

Outcome<PlayerFile::RecordRead> PlayerFile::ReadRecordAt(std::string& bytes) {
  if (!FileExists(path_)) return RecordRead::NoFile;
  Outcome<DosFile> file = steps_.RunStep(FileStep, [&] { return DosFile::Open(path_, OpenMode::Random); });
  if (!file) return Visit::Ended;
  Outcome<RecordRead> result = steps_.RunStep(FileStep, [&] {
    if (recordNumber_ > PlayerRecordCount(file->Length())) return RecordRead::PastTheEnd;
    int64_t at = RecordOffset(recordNumber_);
    file->Lock(at, kRecordSize, false, lockBoundMs_);
    bytes = file->ReadAt(at, kRecordSize);
    file->Unlock(at, kRecordSize);
    return RecordRead::Done;
  });
  if (result && steps_.RunStep(FileStep, [&] { file->Close(); }).Flow() == Visit::Ended) return Visit::Ended;
  return result;
}

Outcome<> PlayerFile::Load(int playerNumber) {
  auto doing = steps_.Doing("loading the caller's record");
  Outcome<int16_t> recordNumber = steps_.RunStep(ProgramStep, [&] {
    int number = playerNumber + 1;
    if (number > std::numeric_limits<int16_t>::max()) throw RuntimeError(ErrorNumber::Overflow);
    return static_cast<int16_t>(number);
  });
  if (!recordNumber) return Visit::Ended;
  recordNumber_ = *recordNumber;
  std::string bytes;
  Outcome<RecordRead> read = ReadRecordAt(bytes);
  if (!read) return Visit::Ended;
  switch (*read) {
    case RecordRead::Done:
      break;
    // No record to decode: the error of a record without its length byte.
    case RecordRead::PastTheEnd:
    case RecordRead::NoFile:
      return steps_.ProgramError(ErrorNumber::InvalidArgument);
  }
  Outcome<PlayerRecord> player = steps_.RunStep(ProgramStep, [&] { return DecodePlayerRecord(bytes); });
  if (!player) return Visit::Ended;
  record_ = asLoaded_ = *player;
  return {};
}

// The host game may have moved or cut its records since start-up: the slot
// is read again under the write lock and written only while it still holds
// the caller, so another player's record is never overwritten.
Outcome<bool> PlayerFile::Save(std::string_view callerName) {
  auto doing = steps_.Doing("saving the caller's record");
  Outcome<std::string> bytes = steps_.RunStep(ProgramStep, [&] { return EncodePlayerRecord(record_); });
  if (!bytes) return Visit::Ended;
  // As the door writes them: bytes it only normalised are no change.
  Outcome<bool> changed = steps_.RunStep(ProgramStep, [&] { return *bytes != EncodePlayerRecord(asLoaded_); });
  if (!changed) return Visit::Ended;
  Outcome<bool> written = false;
  // A look that only failed (EIO, EACCES) goes on to the open, whose error
  // is a file step's like any other: the visit's changes are not dropped as
  // if the file were gone.
  if (!FileAbsent(path_)) written = WriteCallerSlot(*bytes, callerName);
  if (written && *written) {
    unflushed_ = true;
    changed_ = *changed;
  }
  return written;
}

Outcome<bool> PlayerFile::WriteCallerSlot(std::string_view bytes, std::string_view callerName) {
  Outcome<DosFile> file = steps_.RunStep(FileStep, [&] { return DosFile::Open(path_, OpenMode::Random); });
  if (!file) return Visit::Ended;
  Outcome<bool> written = steps_.RunStep(FileStep, [&] {
    int64_t at = RecordOffset(recordNumber_);
    file->Lock(at, kRecordSize, true, lockBoundMs_);
    bool caller = SlotHoldsCaller(*file, at, callerName);
    if (caller) file->WriteWholeAt(at, bytes);  // the whole record in one write
    file->Unlock(at, kRecordSize);
    return caller;
  });
  // A close's error may be the write's own, told late (NFS, quota).
  if (written && steps_.RunStep(FileStep, [&] { file->Close(); }).Flow() == Visit::Ended) return Visit::Ended;
  return written;
}

// Once written, the record survives the process being killed; the flush to
// the disk comes after the drop file, so a host that kills us a moment after
// its signal finds both files rewritten.
Outcome<> PlayerFile::Sync() { return steps_.RunStep(FileStep, [&] { Flush(); }); }

void PlayerFile::Flush() {
  DosFile file = DosFile::Open(path_, OpenMode::Random);
  sync_.SyncToDisk(file);
  file.Close();
  unflushed_ = false;
}
