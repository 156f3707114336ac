// history: the door folder's visit history, one line per visit, oldest first.
#include <algorithm>
#include <ostream>

#include "admin/AdminCommand.h"
#include "admin/Arguments.h"
#include "admin/TextForSysop.h"
#include "door/Text.h"
#include "platform/DosFiles.h"
#include "shop/VisitHistory.h"

namespace {

constexpr int64_t kMaxReadBytes = int64_t{1} << 31;  // two files of the largest limit a sysop sets

// The fixed width with the year first makes text order the same as date order, and the --since
// test in Run depends on that.
bool IsDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

// A missing file counts as an empty one, since a door folder may have no old history yet, or none
// at all. The file is read to its end before Run prints any of its lines.
std::vector<std::string> HistoryLines(const std::string& path) {
  std::vector<std::string> lines;
  if (!DosFileExists(path)) return lines;
  DosFile file = DosFile::Open(path, OpenMode::Input);
  file.LimitReading(kMaxReadBytes);
  while (!file.AtEnd()) lines.push_back(file.ReadLine());
  return lines;
}

// Fields two blanks apart; the PC character set as UTF-8.
std::string Shown(std::string line) {
  // The search goes on from the place just replaced, where two blanks now stand, so each tab is
  // handled once: "a", tab, "b" becomes "a  b".
  for (size_t at = line.find('\t'); at != std::string::npos; at = line.find('\t', at)) line.replace(at, 1, "  ");
  return ShownText(line);
}

int Run(Arguments& args, std::ostream& out) {
  std::optional<std::string> caller = args.TakeValue("--caller");
  std::optional<std::string> since = args.TakeValue("--since");
  const std::string dir = args.Positionals(1, 1)[0];
  if (since && !IsDate(*since)) args.Fail("--since takes a date as YYYY-MM-DD, not \"" + *since + "\"");
  if (!DosFileExists(dir)) throw AdminFailure{AdminExit::Problem, "no folder " + dir};
  // Run tests caller itself and not this text, so an empty --caller is still a filter and matches
  // only blank names.
  const std::string wanted = caller ? UpperCase(TrimBlanks(*caller)) : "";

  int shown = 0;
  try {
    // The old file holds the earlier visits, so reading it first gives the oldest-first order
    // without sorting.
    for (const char* name : {VisitHistoryOldName, VisitHistoryName}) {
      for (const std::string& line : HistoryLines(dir + "/" + name)) {
        std::optional<VisitHistoryKey> key = ReadVisitHistoryKey(line);
        // A line without a readable key is skipped silently and does not count as shown.
        if (!key) continue;
        // Only the first ten characters of the stamp, its date, are compared. With --since
        // 2024-03-10 a stamp of 2024-03-09 sorts below and is dropped, while one of 2024-03-10 is
        // kept at any hour.
        if (since && key->Stamp.compare(0, 10, *since) < 0) continue;
        // The stored name is converted as it is for display, so that it can match what the sysop
        // sees and types.
        if (caller && UpperCase(TrimBlanks(ShownText(key->CallerName))) != wanted) continue;
        out << Shown(line) << "\n";
        ++shown;
      }
    }
  } catch (const RuntimeError& e) {
    // Lines of the first file may already be on the output when the second one fails.
    throw AdminFailure{AdminExit::Problem, "the history cannot be read: " + ErrorText(e)};
  }
  // Finding nothing is not a failure: the exit status stays Ok, and the wording tells a filter
  // without matches from an empty history.
  if (shown == 0) out << "no visit in the history of " << dir << (caller || since ? " matches" : " yet") << "\n";
  return AdminExit::Ok;
}

}  // namespace

const AdminCommand HistoryCommand{
    "history", "DOOR_DIR [--caller NAME] [--since YYYY-MM-DD]",
    "Shows the door's visit history: one line per visit, oldest first.",
    "Every visit whose caller's record was loaded adds a line to PAWNHIST.TXT in the door\n"
    "folder when it ends: the date and time, the node, the caller's name, how the visit\n"
    "ended (left, lost line, time expired, keyboard time-out, sent back by the sysop (F3),\n"
    "hung up by the sysop (F4), or error: and the door's message), gold on hand, in the\n"
    "bank and charm before and after, then what the caller did (bought and sold with the\n"
    "prices, the tip, the fight and its outcome, what was taken from Tam).\n\n"
    "The file turns into PAWNHIST.OLD when a line would take it past the door's limit\n"
    "(PAWNSHOP_HISTORY_BYTES in the door's environment, 1048576 when unset; 0 keeps no\n"
    "history); both are shown. --caller shows one caller's visits (letter case and\n"
    "trailing blanks aside), --since those from that day on.\n\n"
    "Exit status: 0 shown (or nothing to show), 1 the folder or a file cannot be read,\n"
    "2 bad arguments.\n",
    Run};
