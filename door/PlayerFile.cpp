// The host game's player file PLAYER.DAT: fixed 236-byte records, shared by
// every node. Each read and write takes a short lock on the caller's range.

#include <limits>

#include "door/Door.h"
#include "door/Text.h"

namespace {
constexpr int64_t kRecordSize = PlayerRecord::Size;

int64_t RecordOffset(int number) {
  if (number <= 0) throw RuntimeError(ErrorNumber::BadRecordNumber);
  return (number - 1) * kRecordSize;
}

}  // namespace

bool Door::FileExists(std::string_view name) {
  std::string trimmed = TrimBlanks(name);
  return !trimmed.empty() && DosFileExists(trimmed);
}

std::optional<RecordRead> Door::ReadRecordAt(const std::string& name, int number, std::string& bytes) {
  if (!FileExists(name)) return RecordRead::NoFile;
  std::optional<DosFile> file = OpenWithRetry(name, OpenMode::Random);
  if (!file) return std::nullopt;
  std::optional<RecordRead> result = RetryFileStep([&] {
    if (number > PlayerRecordCount(file->Length())) return RecordRead::PastTheEnd;
    int64_t at = RecordOffset(number);
    file->Lock(at, kRecordSize, false, State.LockBoundMs);
    bytes = file->ReadAt(at, kRecordSize);
    file->Unlock(at, kRecordSize);
    return RecordRead::Done;
  });
  if (!result) return std::nullopt;
  file->Close();
  return result;
}

Visit Door::WriteRecordAt(const std::string& name, int number, std::string_view bytes) {
  std::optional<DosFile> file = OpenWithRetry(name, OpenMode::Random);
  if (!file) return Visit::Leave;
  Visit written = RetryFileStep([&] {
    int64_t at = RecordOffset(number);
    file->Lock(at, kRecordSize, true, State.LockBoundMs);
    file->WriteWholeAt(at, bytes);  // the whole record in one write
    file->Unlock(at, kRecordSize);
  });
  if (written == Visit::Leave) return Visit::Leave;
  file->Close();
  return Visit::Stay;
}

Visit Door::LoadPlayerRecord() {
  std::optional<int16_t> recordNumber = FatalOnError([&] {
    int number = State.Drop.PlayerNumber + 1;
    if (number > std::numeric_limits<int16_t>::max()) throw RuntimeError(ErrorNumber::Overflow);
    return static_cast<int16_t>(number);
  });
  if (!recordNumber) return Visit::Leave;
  State.RecordNumber = *recordNumber;
  std::string bytes;
  // Nothing read: decoding fails.
  if (!ReadRecordAt(State.PlayerFilePath, State.RecordNumber, bytes)) return Visit::Leave;
  std::optional<PlayerRecord> player = FatalOnError([&] { return DecodePlayerRecord(bytes); });
  if (!player) return Visit::Leave;
  State.Player = *player;
  return Visit::Stay;
}

Visit Door::SavePlayerRecord() {
  std::optional<std::string> bytes = FatalOnError([&] { return EncodePlayerRecord(State.Player); });
  if (!bytes) return Visit::Leave;
  return WriteRecordAt(State.PlayerFilePath, State.RecordNumber, *bytes);
}

// Once written, the record survives the process being killed; the flush to
// the disk comes after the drop file, so a host that kills us a moment after
// its signal finds both files rewritten.
Visit Door::SyncPlayerFile() {
  return RetryFileStep([&] { FlushPlayerFile(); });
}

void Door::FlushPlayerFile() {
  DosFile file = DosFile::Open(State.PlayerFilePath, OpenMode::Random);
  Host.SyncToDisk(file);
  file.Close();
  State.Run.RecordUnflushed = false;
}
