#pragma once
// One subcommand of pawnshop-admin: the words that name it, its help and its
// run. Each lives in a file of its own; main.cpp lists them.
#include <iosfwd>
#include <string>
#include <string_view>

class Arguments;

namespace AdminExit {
constexpr int Ok = 0;
constexpr int Problem = 1;  // a file is missing or wrong, or a check found a problem
constexpr int Usage = 2;    // the command line is wrong
}  // namespace AdminExit

// A failure for the sysop to read; main prints it after the tool's name.
struct AdminFailure {
  int Exit = AdminExit::Problem;
  std::string Message;
};

struct AdminCommand {
  std::string_view Words;     // "register forget"
  std::string_view Synopsis;  // "DOOR_DIR NAME"
  std::string_view Summary;   // one line for the overview
  std::string_view Help;      // what --help adds below the usage line
  int (*Run)(Arguments& args, std::ostream& out);
};

extern const AdminCommand DemoCommand;
extern const AdminCommand PlayerShowCommand;
extern const AdminCommand PlayerSetCommand;
extern const AdminCommand RegisterListCommand;
extern const AdminCommand RegisterForgetCommand;
extern const AdminCommand ConfigCheckCommand;
extern const AdminCommand NodesAddCommand;
extern const AdminCommand NodesCommand;
extern const AdminCommand WatchCommand;
extern const AdminCommand HistoryCommand;
