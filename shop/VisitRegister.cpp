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

// Far past the last record (32767 x 56 bytes): no record's lock meets it.
constexpr int64_t kClaimBase = int64_t{1} << 40;

// The locked count file for one whole step: the lock goes with the file.
struct LockedCount {
  DosFile File;
  int16_t Count = 0;
  int64_t Length = 0;
  std::string Problem;  // set when the file held no count that could be used
};

// Digits at the start, after blanks and an optional plus sign.
bool StartsWithCount(std::string_view text) {
  size_t at = text.find_first_not_of(' ');
  if (at != std::string_view::npos && text[at] == '+') ++at;
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

// Whole or partial records that PAWN.DAT holds.
int16_t RecordsHeld(std::string_view directory) {
  if (!DosFileExists(VisitRecordsPath(directory))) return 0;
  DosFile records = DosFile::Open(VisitRecordsPath(directory), OpenMode::Input);
  int64_t n = (records.Length() + static_cast<int64_t>(VisitRecordSize) - 1) / static_cast<int64_t>(VisitRecordSize);
  return static_cast<int16_t>(std::min<int64_t>(n, MaxVisitCount));
}

// Random mode creates a missing file without emptying one another node made;
// a reader opens it read-only and creates nothing.
LockedCount OpenCount(std::string_view directory, bool exclusive, int boundMs) {
  LockedCount c;
  c.File = DosFile::Open(VisitCountPath(directory), exclusive ? OpenMode::Random : OpenMode::Input);
  c.File.Lock(0, 0, exclusive, boundMs);
  c.Length = c.File.Length();
  std::string text = c.File.ReadAt(0, kCountBytesRead);
  text = text.substr(0, text.find_first_of("\r\n"));
  // An empty file is a new register (a missing one counts as 0 too).
  bool hasCount = c.Length == 0 || StartsWithCount(text);
  // A count beyond the 16-bit field is held at the end: the register is full.
  double n = hasCount ? std::nearbyint(ReadNumber(text)) : 0;
  c.Count = static_cast<int16_t>(std::min(n, static_cast<double>(MaxVisitCount)));
  // Fewer than the records stored: the next new caller would overwrite one.
  int16_t held = RecordsHeld(directory);
  if (!hasCount || c.Count < held) {
    c.Problem = (hasCount ? "PAWN.AMT counts " + std::to_string(c.Count) + " callers"
                          : "PAWN.AMT holds no visit count (\"" + text.substr(0, 20) + "\")") +
                ": " + std::to_string(held) + " records counted in PAWN.DAT instead";
    c.Count = held;
  }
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

// The counted records only: a lock to the end of the file would meet the
// claims far past them.
std::string ReadRecords(DosFile& records, int16_t count, int boundMs) {
  if (count <= 0) return {};
  int64_t length = static_cast<int64_t>(count) * static_cast<int64_t>(VisitRecordSize);
  records.Lock(0, length, false, boundMs);
  std::string bytes = records.ReadAt(0, static_cast<size_t>(length));
  records.Unlock(0, length);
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

// A full register: the first stored record whose caller was not here today
// and that `claim` can take (its caller is not in the shop right now).
// A blank date marks a record of a new caller, who may still be in the shop.
template <typename Claim>
int16_t FindReusable(std::string_view all, int16_t count, std::string_view today, Claim&& claim) {
  for (int n = 1; n <= count; ++n) {
    std::string_view stamp = RecordStamp(all, n);
    if (stamp.size() == VisitStampWidth && stamp != today && stamp != kBlankStamp &&
        claim(static_cast<int16_t>(n)))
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
  VisitLookup found;
  found.CountProblem = count.Problem;
  // Repaired at once, so the log tells of it once.
  if (count.Length == 0 || !count.Problem.empty()) StoreCount(directory, count, count.Count);

  DosFile records = DosFile::Open(VisitRecordsPath(directory), OpenMode::Random);
  std::string all = ReadRecords(records, count.Count, lockBoundMs);

  auto claim = [&](int16_t number) { return records.TryLock(kClaimBase + number, 1, true); };
  int16_t n = FindName(all, count.Count, name);
  bool added = false, claimed = false;
  if (n > 0) {
    found.StoredDate = std::string(RecordStamp(all, n));
  } else if (count.Count < MaxVisitCount) {
    n = static_cast<int16_t>(count.Count + 1);
    added = true;
  } else {
    n = FindReusable(all, count.Count, today, claim);
    added = claimed = n > 0;
  }
  found.VisitCount = count.Count;
  if (n == 0) return found;  // a full register of today's callers: no record, no claim
  if (!claimed && !claim(n)) {
    found.InUseElsewhere = true;
    return found;
  }
  if (added) {
    // The name first, then the count: a failure between them leaves a
    // record nobody counts, never a count without a name.
    WriteLocked(records, RecordOffset(n), name + kBlankStamp, lockBoundMs);
    if (n > count.Count) StoreCount(directory, count, n);
  }
  found.VisitCount = count.Count;
  found.RecordNumber = n;
  found.Claim = std::move(records);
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
