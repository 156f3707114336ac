// register forget: lets one caller in again today, under the door's own
// register locks, leaving every other record as it is.
#include <ostream>

#include "admin/AdminCommand.h"
#include "admin/Arguments.h"
#include "admin/RegisterView.h"
#include "admin/TextForSysop.h"
#include "door/PlayerRecord.h"
#include "door/Text.h"
#include "platform/DosFiles.h"

namespace {

// Names the door would not take for this one, but the sysop may have meant.
std::string SimilarNames(const std::vector<VisitRecord>& records, const std::string& name) {
  // Both sides are trimmed and put in upper case before they are compared, so a typed "bob" finds
  // a stored "Bob". The result only feeds the error message; it never picks the record to change.
  std::string wanted = UpperCase(TrimBlanks(name));
  std::string similar;
  for (const VisitRecord& r : records) {
    if (UpperCase(TrimBlanks(r.Name)) != wanted) continue;
    // The stored spelling is shown, in quotes, so that the sysop can copy it exactly. Two finds
    // read as "Bob" or "BOB".
    similar += (similar.empty() ? "" : " or ") + QuotedText(r.Name);
  }
  return similar;
}

// Looks the name up first, to explain a wrong name or a needless call without writing. Only when a
// visit of today is found does ForgetVisitor change the register.
int Run(Arguments& args, std::ostream& out) {
  std::vector<std::string> words = args.Positionals(2, 2);
  const std::string& dir = words[0];
  // The comparison with r.Name below covers every byte, blanks included, so the typed name is
  // first brought to the register's width.
  const std::string name = PadText(words[1], VisitNameWidth);
  // Tested after padding and trimming, so a name made of blanks is refused like an empty one.
  if (TrimRight(name).empty()) args.Fail("NAME must not be empty");

  std::optional<std::vector<VisitRecord>> records = ReadRegister(dir);
  // Unlike in register list, a folder without a register is a problem here, since the caller asked
  // for cannot be found.
  if (!records) {
    throw AdminFailure{AdminExit::Problem, "no visit register in " + dir +
                                               " (PAWN.AMT or PAWN.DAT missing); nothing to forget"};
  }
  // The register may hold a name more than once, so all its records are collected, not just the
  // first.
  std::vector<VisitRecord> matches;
  for (const VisitRecord& r : *records) {
    if (r.Name == name) matches.push_back(r);
  }
  if (matches.empty()) {
    std::string similar = SimilarNames(*records, name);
    throw AdminFailure{AdminExit::Problem,
                       "no caller named " + QuotedText(name) + " in the register of " + dir +
                           (similar.empty() ? "" : "; letter case and blanks count, did you mean " +
                                                       similar + "?")};
  }
  std::string today = TodayStampNow();
  bool visitedToday = false;
  // One record of today is enough to go on: with stamps 122126 and 122226 on December 22, 2026,
  // the second one decides.
  for (const VisitRecord& r : matches) visitedToday = visitedToday || r.Stamp == today;
  if (!visitedToday) {
    // matches cannot be empty at this point, so matches[0] exists. With several records it is the
    // first one's date that is shown.
    out << QuotedText(name) << " last came in on " << StampText(matches[0].Stamp)
        << ", not today, and may enter already; nothing written\n";
    return AdminExit::Ok;
  }
  int changed = 0;
  try {
    // Works from the folder and the name, not from the records read above, and its own count goes
    // into the closing line.
    changed = ForgetVisitor(dir, name);
  } catch (const RuntimeError& e) {
    throw AdminFailure{AdminExit::Problem, "the register was not changed: " + ErrorText(e)};
  }
  // These are copies made before the change, so they still hold the old dates that the lines
  // report.
  for (const VisitRecord& r : matches) {
    out << "record " << r.Number << ": " << QuotedText(r.Name) << ", last visit "
        << StampText(r.Stamp) << ", date blanked\n";
  }
  out << "wrote  " << ResolvePath(VisitRecordsPath(dir)) << "  (" << changed
      << (changed == 1 ? " date" : " dates") << " blanked; " << QuotedText(name)
      << " may enter again today)\n";
  return AdminExit::Ok;
}

}  // namespace

const AdminCommand RegisterForgetCommand{
    "register forget", "DOOR_DIR NAME",
    "Lets the caller NAME into the shop again today: blanks that caller's last visit date.",
    "NAME is the caller's name as the register holds it (CallerName of the player file,\n"
    "'register list' shows them), matched exactly as the door matches it: letter case\n"
    "counts, trailing blanks do not. The change is made under the same locks as the\n"
    "door's, so it is safe while the door runs on other nodes; other records are not\n"
    "touched. A caller who did not come in today is left alone (nothing is written).\n\n"
    "Exit status: 0 done (or nothing to do), 1 no such caller or the register cannot be\n"
    "read or written, 2 bad arguments.\n",
    Run};
