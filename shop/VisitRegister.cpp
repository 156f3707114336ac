#include "shop/VisitRegister.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "door/NumberText.h"
#include "door/PlayerRecord.h"
#include "platform/DosFiles.h"

namespace {

constexpr size_t kCountBytesRead = 64;
const std::string kBlankStamp(VisitStampWidth, ' ');

int64_t RecordOffset(int number) { return (static_cast<int64_t>(number) - 1) * VisitRecordSize; }

std::string CountText(int16_t count) { return std::to_string(count) + "\r\n"; }

// The locked count file for one whole step: the lock goes with the file.
struct LockedCount {
  DosFile File;
  int16_t Count = 0;
  int64_t Length = 0;
};

// Random mode creates a missing file without emptying one another node made;
// a reader opens it read-only and creates nothing.
LockedCount OpenCount(std::string_view directory, bool exclusive, int boundMs) {
  LockedCount c;
  c.File = DosFile::Open(VisitCountPath(directory), exclusive ? OpenMode::Random : OpenMode::Input);
  c.File.Lock(0, 0, exclusive, boundMs);
  c.Length = c.File.Length();
  std::string text = c.File.ReadAt(0, kCountBytesRead);
  text = text.substr(0, text.find_first_of("\r\n"));
  // A count beyond the 16-bit field, or a negative one, is held at the ends.
  double n = std::nearbyint(ReadNumber(text));
  c.Count = static_cast<int16_t>(std::clamp(n, 0.0, static_cast<double>(MaxVisitCount)));
  return c;
}

// Rewrites the count whole; in one write where the old text is not longer.
void StoreCount(std::string_view directory, LockedCount& c, int16_t count) {
  std::string text = CountText(count);
  if (static_cast<int64_t>(text.size()) >= c.Length) {
    c.File.WriteAt(0, text);
  } else {
    DosFile out = DosFile::Open(VisitCountPath(directory), OpenMode::Output);
    out.Write(text);
    out.Close();
  }
  c.Length = static_cast<int64_t>(text.size());
  c.Count = count;
}

std::string ReadRecords(DosFile& records, int16_t count, int boundMs) {
  records.Lock(0, 0, false, boundMs);
  std::string bytes = records.ReadAt(0, static_cast<size_t>(count) * VisitRecordSize);
  records.Unlock(0, 0);
  return bytes;
}

void WriteLocked(DosFile& records, int64_t offset, std::string_view bytes, int boundMs) {
  int64_t recordStart = offset - offset % static_cast<int64_t>(VisitRecordSize);
  records.Lock(recordStart, VisitRecordSize, true, boundMs);
  records.WriteWholeAt(offset, bytes);
  records.Unlock(recordStart, VisitRecordSize);
}

// Record n's name and stamp as stored; a record past the end reads as zeros.
std::string_view RecordName(std::string_view all, int n) {
  size_t at = static_cast<size_t>(RecordOffset(n));
  return at < all.size() ? all.substr(at, VisitNameWidth) : std::string_view{};
}

std::string_view RecordStamp(std::string_view all, int n) {
  size_t at = static_cast<size_t>(RecordOffset(n)) + VisitNameWidth;
  return at < all.size() ? all.substr(at, VisitStampWidth) : std::string_view{};
}

int16_t FindName(std::string_view all, int16_t count, const std::string& name) {
  for (int n = 1; n <= count; ++n)
    if (RecordName(all, n) == name) return static_cast<int16_t>(n);
  return 0;
}

// A full register: the first stored record whose caller was not here today.
// A blank date marks a record just claimed for a caller still in the shop.
int16_t FindReusable(std::string_view all, int16_t count, std::string_view today) {
  for (int n = 1; n <= count; ++n) {
    std::string_view stamp = RecordStamp(all, n);
    if (stamp.size() == VisitStampWidth && stamp != today && stamp != kBlankStamp)
      return static_cast<int16_t>(n);
  }
  return 0;
}

}  // namespace

std::string VisitCountPath(std::string_view directory) {
  return std::string(directory) + "\\PAWN.AMT";
}

std::string VisitRecordsPath(std::string_view directory) {
  return std::string(directory) + "\\PAWN.DAT";
}

std::string TodayStamp(const LocalTime& now) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", now.Month % 100, now.Day % 100, now.Year % 100);
  return text;
}

VisitLookup FindOrAddVisitor(std::string_view directory, std::string_view callerName,
                             std::string_view today, int lockBoundMs) {
  const std::string name = PadText(callerName, VisitNameWidth);
  LockedCount count = OpenCount(directory, true, lockBoundMs);
  if (count.Length == 0) StoreCount(directory, count, 0);

  DosFile records = DosFile::Open(VisitRecordsPath(directory), OpenMode::Random);
  std::string all = ReadRecords(records, count.Count, lockBoundMs);

  VisitLookup found;
  if (int16_t n = FindName(all, count.Count, name)) {
    found.RecordNumber = n;
    found.StoredDate = std::string(RecordStamp(all, n));
  } else if (count.Count < MaxVisitCount) {
    StoreCount(directory, count, static_cast<int16_t>(count.Count + 1));
    found.RecordNumber = count.Count;
  } else if (int16_t n = FindReusable(all, count.Count, today)) {
    // Claimed now, under the count's lock, so no other node takes it too.
    WriteLocked(records, RecordOffset(n), name + kBlankStamp, lockBoundMs);
    found.RecordNumber = n;
  }
  found.VisitCount = count.Count;
  records.Close();
  count.File.Close();
  return found;
}

void WriteVisitRecord(std::string_view directory, int16_t recordNumber,
                      std::string_view callerName, std::string_view stamp, int lockBoundMs) {
  if (recordNumber <= 0) throw RuntimeError(ErrorNumber::BadRecordNumber);
  DosFile records = DosFile::Open(VisitRecordsPath(directory), OpenMode::Random);
  WriteLocked(records, RecordOffset(recordNumber),
              PadText(callerName, VisitNameWidth) + PadText(stamp, VisitStampWidth), lockBoundMs);
  records.Close();
}

std::vector<VisitRecord> ListVisitRecords(std::string_view directory, int lockBoundMs) {
  std::vector<VisitRecord> list;
  if (!DosFileExists(VisitCountPath(directory)) || !DosFileExists(VisitRecordsPath(directory))) return list;
  LockedCount count = OpenCount(directory, false, lockBoundMs);
  DosFile records = DosFile::Open(VisitRecordsPath(directory), OpenMode::Input);
  std::string all = ReadRecords(records, count.Count, lockBoundMs);
  for (int n = 1; n <= count.Count; ++n) {
    std::string_view stamp = RecordStamp(all, n);
    if (stamp.size() < VisitStampWidth) break;
    list.push_back({static_cast<int16_t>(n), std::string(RecordName(all, n)), std::string(stamp)});
  }
  records.Close();
  count.File.Close();
  return list;
}

int ForgetVisitor(std::string_view directory, std::string_view callerName, int lockBoundMs) {
  const std::string name = PadText(callerName, VisitNameWidth);
  if (!DosFileExists(VisitCountPath(directory)) || !DosFileExists(VisitRecordsPath(directory))) return 0;
  // The count's lock keeps a node's find-or-add from running in between.
  LockedCount count = OpenCount(directory, true, lockBoundMs);
  DosFile records = DosFile::Open(VisitRecordsPath(directory), OpenMode::Random);
  std::string all = ReadRecords(records, count.Count, lockBoundMs);
  int changed = 0;
  for (int n = 1; n <= count.Count; ++n) {
    if (RecordName(all, n) != name || RecordStamp(all, n).size() < VisitStampWidth) continue;
    WriteLocked(records, RecordOffset(n) + static_cast<int64_t>(VisitNameWidth), kBlankStamp, lockBoundMs);
    ++changed;
  }
  records.Close();
  count.File.Close();
  return changed;
}
