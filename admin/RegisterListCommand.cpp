// register list: who the visit register knows and when each last came in.
#include <ostream>

#include "admin/AdminCommand.h"
#include "admin/Arguments.h"
#include "admin/RegisterView.h"
#include "admin/TextForSysop.h"

namespace {

int Run(Arguments& args, std::ostream& out) {
  std::string dir = args.Positionals(1, 1)[0];
  std::optional<std::vector<VisitRecord>> records = ReadRegister(dir);
  // A door nobody has visited yet is a normal state, so this ends with Ok, where register forget
  // reports a problem.
  if (!records) {
    out << "no visit register in " << dir
        << " yet (PAWN.AMT or PAWN.DAT missing): the door makes it at the first visit\n";
    return AdminExit::Ok;
  }
  // Taken once before the loop, so that the heading and every row are measured against the same
  // day even when midnight passes during the listing.
  std::string today = TodayStampNow();
  out << "   #  caller" << std::string(VisitNameWidth - 6, ' ') << "  last visit   (today is "
      << StampText(today) << ")\n";
  for (const VisitRecord& r : *records) {
    // The number shown is the one the record carries, not a count of the rows printed.
    out << NumberColumn(r.Number, 4) << "  " << ShownColumn(r.Name, VisitNameWidth) << "  "
        << StampText(r.Stamp) << (r.Stamp == today ? "  today: turned away until tomorrow" : "")
        << "\n";
  }
  out << records->size() << (records->size() == 1 ? " caller" : " callers") << "\n";
  return AdminExit::Ok;
}

}  // namespace

const AdminCommand RegisterListCommand{
    "register list", "DOOR_DIR",
    "Lists the callers in the door's visit register (PAWN.DAT) and their last visit dates.",
    "DOOR_DIR is the door's folder, the one after /CP on the door's command line. A caller\n"
    "whose last visit is today is turned away by the door until tomorrow; 'pawnshop-admin\n"
    "register forget' lets one in again. A caller counted in PAWN.AMT but not yet written\n"
    "(in the shop for the first time right now) is not listed. The files are only read.\n\n"
    "Exit status: 0 listed (or no register yet), 1 the folder or files cannot be read,\n"
    "2 bad arguments.\n",
    Run};
