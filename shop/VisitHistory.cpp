#include "shop/VisitHistory.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "door/PlayerRecord.h"
#include "platform/DosFiles.h"

namespace {

constexpr int kMaxTries = 4;

// A name or an item may hold any byte of the PC character set; a control
// byte would break the line's fields.
std::string Field(std::string_view text) {
  std::string s = TrimRight(text);
  for (char& c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return s;
}

std::string Change(const char* what, int64_t before, int64_t after) {
  return std::string(what) + " " + std::to_string(before) + "->" + std::to_string(after);
}

std::string Joined(std::string_view directory, const char* name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path + name;
}

}  // namespace

int64_t ParseVisitHistoryLimit(const char* value) {
  if (value == nullptr) return DefaultVisitHistoryBytes;
  int64_t bytes = 0;
  const char* end = value + std::strlen(value);
  auto [stop, error] = std::from_chars(value, end, bytes);
  if (error != std::errc() || stop != end || bytes < 0) return DefaultVisitHistoryBytes;
  return bytes;
}

std::string VisitHistoryLine(const VisitHistoryEntry& e) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", e.When.Year, e.When.Month, e.When.Day,
                e.When.Hour, e.When.Minute, e.When.Second);
  std::string line = std::string(stamp) + "\tnode " + std::to_string(e.Node) + "\t" + Field(e.CallerName) + "\t" +
                     Field(e.HowEnded) + "\t" + Change("gold", e.Before.GoldOnHand, e.After.GoldOnHand) + "\t" +
                     Change("bank", e.Before.GoldInBank, e.After.GoldInBank) + "\t" +
                     Change("charm", e.Before.Charm, e.After.Charm) + "\t";
  for (size_t i = 0; i < e.Events.size(); ++i) line += (i ? "; " : "") + Field(e.Events[i]);
  return line + "\r\n";
}

std::optional<VisitHistoryKey> ReadVisitHistoryKey(std::string_view line) {
  size_t first = line.find('\t');
  size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
  size_t third = second == std::string_view::npos ? second : line.find('\t', second + 1);
  if (third == std::string_view::npos || first != 19) return std::nullopt;
  return VisitHistoryKey{std::string(line.substr(0, first)), std::string(line.substr(second + 1, third - second - 1))};
}

void AppendVisitHistory(std::string_view directory, std::string_view line, int64_t limitBytes, int lockBoundMs) {
  if (limitBytes <= 0) return;
  const std::string path = Joined(directory, VisitHistoryName);
  // Another node may turn the file into the old one while this waits for its
  // lock: the line then goes to the new file.
  for (int tries = 1;; ++tries) {
    DosFile file = DosFile::Open(path, OpenMode::Append);
    file.Lock(0, 0, true, lockBoundMs);
    const bool last = tries == kMaxTries;  // then written where it stands
    if (!file.StillAt(path) && !last) continue;
    if (!last && file.Length() > 0 && file.Length() + static_cast<int64_t>(line.size()) > limitBytes) {
      DosRename(path, Joined(directory, VisitHistoryOldName));
      continue;  // the lock on the old file is dropped as it closes
    }
    file.Write(line);
    file.Close();
    return;
  }
}
