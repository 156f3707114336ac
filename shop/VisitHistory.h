#pragma once
// The door folder's visit history, PAWNHIST.TXT: one line per visit, for the
// sysop after a complaint. Appended whole under a lock by every node; at its
// size limit it becomes PAWNHIST.OLD (one old file kept) and starts anew.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"

inline constexpr char VisitHistoryName[] = "PAWNHIST.TXT";
inline constexpr char VisitHistoryOldName[] = "PAWNHIST.OLD";
// The door's environment sets the limit in bytes; 0 keeps no history.
inline constexpr char VisitHistoryLimitVariable[] = "PAWNSHOP_HISTORY_BYTES";
constexpr int64_t DefaultVisitHistoryBytes = 1024 * 1024;
// Unset, or not a whole number of bytes: the default.
int64_t ParseVisitHistoryLimit(const char* value);

// What the visit's record held when the caller came in, and holds now.
struct VisitBalance {
  int32_t GoldOnHand = 0;
  int32_t GoldInBank = 0;
  int16_t Charm = 0;
};

struct VisitHistoryEntry {
  LocalTime When;
  int Node = 0;
  std::string CallerName;  // as stored: the PC character set
  std::string HowEnded;    // "left", "lost line", ...
  VisitBalance Before, After;
  std::vector<std::string> Events;  // "bought Power Axe for 625", in order
};

// Fields apart by tabs, CR LF at the end; no field holds a control byte.
std::string VisitHistoryLine(const VisitHistoryEntry& entry);

// A line's date and time ("2027-01-03 18:40:12") and caller, for choosing
// lines; nothing for a line not in that form.
struct VisitHistoryKey {
  std::string Stamp;
  std::string CallerName;
};
std::optional<VisitHistoryKey> ReadVisitHistoryKey(std::string_view line);

// Appends the line to the history in `directory`, turning a file that the
// line would take past `limitBytes` into the old one first. Raises
// RuntimeError as the file services do.
void AppendVisitHistory(std::string_view directory, std::string_view line, int64_t limitBytes, int lockBoundMs);
