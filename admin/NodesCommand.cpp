// nodes: the nodes whose door is running now, asked through their console
// sockets; a socket file without a live door behind it is not listed.
#include <ctime>
#include <iostream>
#include <ostream>

#include "admin/AdminCommand.h"
#include "admin/Arguments.h"
#include "admin/NodeSocket.h"
#include "admin/TextForSysop.h"
#include "term/HostCodes.h"

namespace {

constexpr size_t kNameWidth = 30;

// Local time. The "?" stays when localtime_r cannot convert the value; otherwise a four-digit year
// makes 19 characters, well within the 32.
std::string TimeText(int64_t seconds) {
  time_t t = static_cast<time_t>(seconds);
  tm local{};
  char text[32] = "?";
  if (localtime_r(&t, &local)) strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Each answer falls in one of three groups: with Info it becomes a row, with a Problem it goes to
// standard error and is counted, and with neither it is a dead door's socket and is passed over in
// silence.
int Run(Arguments& args, std::ostream& out) {
  std::string dir = args.Positionals(1, 1)[0];
  int listed = 0;
  int unasked = 0;  // nodes that may be running but could not be asked
  bool forOwnerOnly = false;
  for (int node : NodesWithSocket(dir)) {
    NodeAnswer answer = AskNode(dir, node);
    if (!answer.Problem.empty()) {
      std::cerr << "pawnshop-admin: " << answer.Problem << "\n";
      ++unasked;
      // Once one door has said so the hint stays, whatever later nodes answer.
      forOwnerOnly = forOwnerOnly || answer.ForOwnerOnly;
    }
    if (!answer.Info) continue;
    const NodeStatusInfo* info = &*answer.Info;
    // The heading waits for the first row, so an empty list prints none. "caller" is 6 letters,
    // hence 30 - 6 = 24 blanks to fill its column.
    if (listed++ == 0) out << "node  caller" << std::string(kNameWidth - 6, ' ') << "  minutes left  since\n";
    // The fallback is chosen on the name as it was sent, before the host codes are taken out.
    std::string caller = info->Caller.empty() ? "(starting)" : WithoutHostCodes(info->Caller);
    out << NumberColumn(info->Node, 4) << "  " << ShownColumn(caller, kNameWidth) << "  "
        << NumberColumn(info->MinutesLeft, 12) << "  " << TimeText(info->Started) << "\n";
  }
  // A node this user may not ask may well be running: never "no node" then.
  if (listed > 0) out << listed << (listed == 1 ? " node" : " nodes") << " running\n";
  // Comes after the count of running nodes and decides the exit status even when some were listed:
  // two rows and one node unasked print both totals and return Problem.
  if (unasked > 0) {
    out << unasked << (unasked == 1 ? " node" : " nodes") << " in " << dir
        << " could not be asked (see above)" << (forOwnerOnly ? "; ask as the door's own user or root" : "")
        << "\n";
    return AdminExit::Problem;
  }
  if (listed == 0) out << "no node is running in " << dir << "\n";
  return AdminExit::Ok;
}

}  // namespace

const AdminCommand NodesCommand{
    "nodes", "DOOR_DIR",
    "Lists the nodes whose door is running now: the caller, the minutes left and since when.",
    "DOOR_DIR is the door's folder, the one after /CP on the door's command line. Every\n"
    "running door answers on its console socket there (pawnshop-node<N>.sock); a socket\n"
    "left by a door that was killed does not answer and is not listed. The caller's name\n"
    "is shown without VARN's colour codes; \"(starting)\" is a door that has not loaded\n"
    "the caller's record yet. Only the door's own user and root may ask; a socket\n"
    "served by anyone but the door folder's owner or root is not believed.\n\n"
    "Exit status: 0 listed (an empty list too), 1 the folder cannot be read or a node\n"
    "could not be asked (said on standard error), 2 bad arguments.\n",
    Run};
