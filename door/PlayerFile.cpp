// The host game's player file PLAYER.DAT: fixed 236-byte records, shared by
// every node. Each read and write takes a short lock on the caller's range.

#include <limits>

#include "door/Door.h"
#include "door/FileExists.h"
#include "door/Text.h"

namespace {
constexpr int64_t kRecordSize = PlayerRecord::Size;

int64_t RecordOffset(int number) {
  if (number <= 0) throw RuntimeError(ErrorNumber::BadRecordNumber);
  return (number - 1) * kRecordSize;
}

}  // namespace

StepResult<RecordRead> Door::ReadRecordAt(const std::string& name, int number, std::string& bytes) {
  if (!FileExists(name)) return RecordRead::NoFile;
  StepResult<DosFile> file = RunStep(FileStep, [&] { return DosFile::Open(name, OpenMode::Random); });
  if (!file) return StepEnd::Ended;
  StepResult<RecordRead> result = RunStep(FileStep, [&] {
    if (number > PlayerRecordCount(file->Length())) return RecordRead::PastTheEnd;
    int64_t at = RecordOffset(number);
    file->Lock(at, kRecordSize, false, State.Setup.LockBoundMs);
    bytes = file->ReadAt(at, kRecordSize);
    file->Unlock(at, kRecordSize);
    return RecordRead::Done;
  });
  if (result) file->Close();
  return result;
}

Visit Door::LoadPlayerRecord() {
  auto doing = Doing("loading the caller's record");
  StepResult<int16_t> recordNumber = RunStep(ProgramStep, [&] {
    int number = State.Drop.PlayerNumber + 1;
    if (number > std::numeric_limits<int16_t>::max()) throw RuntimeError(ErrorNumber::Overflow);
    return static_cast<int16_t>(number);
  });
  if (!recordNumber) return Visit::Ended;
  State.RecordNumber = *recordNumber;
  std::string bytes;
  StepResult<RecordRead> read = ReadRecordAt(State.PlayerFilePath, State.RecordNumber, bytes);
  if (!read) return Visit::Ended;
  switch (*read) {
    case RecordRead::Done:
      break;
    // No record to decode: the error of a record without its length byte.
    case RecordRead::PastTheEnd:
    case RecordRead::NoFile:
      return ProgramError(ErrorNumber::InvalidArgument);
  }
  StepResult<PlayerRecord> player = RunStep(ProgramStep, [&] { return DecodePlayerRecord(bytes); });
  if (!player) return Visit::Ended;
  State.Player = State.PlayerAsLoaded = *player;
  return Visit::Stay;
}

// The host game may have moved or cut its records since start-up: the slot
// is read again under the write lock and written only while it still holds
// the caller, so another player's record is never overwritten.
Visit Door::SavePlayerRecord() {
  auto doing = Doing("saving the caller's record");
  StepResult<std::string> bytes = RunStep(ProgramStep, [&] { return EncodePlayerRecord(State.Player); });
  if (!bytes) return Visit::Ended;
  // As the door writes them: bytes it only normalised are no change.
  StepResult<bool> changed = RunStep(ProgramStep, [&] { return *bytes != EncodePlayerRecord(State.PlayerAsLoaded); });
  if (!changed) return Visit::Ended;
  StepResult<bool> written = false;
  if (FileExists(State.PlayerFilePath)) written = WriteCallerSlot(*bytes);
  if (!written) return Visit::Ended;
  if (*written) {
    State.Run.RecordUnflushed = true;
    State.Run.RecordChanged = *changed;
    return Visit::Stay;
  }
  std::string message = State.PlayerFilePath + " record " + std::to_string(State.RecordNumber) +
                        " no longer holds " + TrimRight(State.Drop.DropPlayerName) + ": the record is not written";
  return AppendErrorLog(message).Flow();
}

StepResult<bool> Door::WriteCallerSlot(std::string_view bytes) {
  StepResult<DosFile> file = RunStep(FileStep, [&] { return DosFile::Open(State.PlayerFilePath, OpenMode::Random); });
  if (!file) return StepEnd::Ended;
  StepResult<bool> written = RunStep(FileStep, [&] {
    int64_t at = RecordOffset(State.RecordNumber);
    file->Lock(at, kRecordSize, true, State.Setup.LockBoundMs);
    bool caller = SlotHoldsCaller(*file, at);
    if (caller) file->WriteWholeAt(at, bytes);  // the whole record in one write
    file->Unlock(at, kRecordSize);
    return caller;
  });
  if (written) file->Close();
  return written;
}

// The name check of start-up, on the slot as it is now.
bool Door::SlotHoldsCaller(DosFile& file, int64_t at) {
  if (at / kRecordSize + 1 > PlayerRecordCount(file.Length())) return false;
  std::string bytes = file.ReadAt(at, kRecordSize);
  return !bytes.empty() && PlayerNamesMatch(State.Drop.DropPlayerName, DecodePlayerRecord(bytes).PlayerName);
}

// Once written, the record survives the process being killed; the flush to
// the disk comes after the drop file, so a host that kills us a moment after
// its signal finds both files rewritten.
Visit Door::SyncPlayerFile() {
  return RunStep(FileStep, [&] { FlushPlayerFile(); }).Flow();
}

void Door::FlushPlayerFile() {
  DosFile file = DosFile::Open(State.PlayerFilePath, OpenMode::Random);
  Host.SyncToDisk(file);
  file.Close();
  State.Run.RecordUnflushed = false;
}
