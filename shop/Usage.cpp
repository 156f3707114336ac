/*
 * Recognises a request for help or version among the arguments and builds the texts that answer
 * it. Nothing is printed here: main acts on the request, passes the documentation place into the
 * synopsis and chooses the output stream. The functions share no state, and only the search for
 * the documentation looks at the file system.
 */
#include "shop/Usage.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/CursesConsole.h"
#include "platform/ProgramPath.h"
#include "platform/SerialKit.h"
#include "platform/SystemLog.h"
#include "term/CallerCharset.h"
#include "shop/DoorIdentity.h"
#include "shop/VisitHistory.h"

// Starts at 1 because argv[0] is the program's own name. The first match wins, so "--version
// --help" gives Version. Words must match exactly, letter case included: "--HELP" gives None.
UsageRequest RequestedUsage(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    // As a string_view, the argument is compared by its characters; == on the bare pointers would
    // compare addresses.
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return UsageRequest::Help;
    if (arg == "--version") return UsageRequest::Version;
  }
  return UsageRequest::None;
}

// No blank is added between name and version, so any separator has to come from the constants
// themselves.
std::string VersionText() { return std::string(DoorNameText) + DoorVersionText + "\n"; }

// The variable names come from constants, but file names and defaults are typed out and must be
// kept in step by hand: 1048576 is DefaultVisitHistoryBytes, 1024 * 1024.
std::string UsageText(const std::string& documentation) {
  return "usage: pawnshop /CP<door folder> /N<node> [/HS<n>] [/DB]\n"
         "       pawnshop --help | -h | --version\n"
         "\n" +
         std::string(DoorNameText) +
         ", a door for VARN. VARN starts it for one caller on one node;\n"
         "switches in any letter case.\n"
         "\n"
         "  /CP<door folder>  the door's folder, without a final slash and without a\n"
         "                    blank: the node's configuration and the visit register\n"
         "  /N<node>          the node number, one or two digits\n"
         "  /HS<n>            serial flow control: 0 none (default), 1 XON/XOFF,\n"
         "                    2 RTS/CTS, 3 both\n"
         "  /DB               the status line shows the caller's statistics\n"
         "\n"
         "Files:\n"
         "  <door folder>/BRIMOX<node>.DAT      the node's configuration (7 lines),\n"
         "                                      locked while the node runs\n"
         "  <VARN folder>/INFO.<node>           VARN's drop file\n"
         "  <VARN folder>/PLAYER.DAT            VARN's player file\n"
         "  <door folder>/PAWN.AMT, PAWN.DAT    the visit register\n"
         "  <door folder>/PAWNTIP.TXT           the sysop's own advert for the tip\n"
         "  <door folder>/PAWNHIST.TXT, .OLD    the visit history, one line a visit\n"
         "  BRIMOX.ERR                          the error log\n"
         "\n"
         "Environment:\n"
         "  " + std::string(CursesConsole::FossilConsoleVariable) +
         "=1  a FOSSIL node draws the sysop's console on the controlling\n"
         "                      terminal (never on the caller's line)\n"
         "  " + std::string(CharsetVariable) +
         "=auto|cp437|utf8  the caller's character set (auto: asked\n"
         "                      of an ANSI caller's terminal)\n"
         "  " + std::string(TelnetVariable) +
         "=auto|on|off  whether a FOSSIL line speaks telnet (auto: a\n"
         "                      TCP socket does); off for a socket that speaks none\n"
         "  " + std::string(SerialKit::SerialDeviceVariable) +
         "=DEVICE  the serial device of a port that is not\n"
         "                      FOSSIL (default /dev/ttyS0 to /dev/ttyS3 for ports 1-4)\n"
         "  " + std::string(SystemLogSocketVariable) +
         "=PATH  the system log, for lines the error log\n"
         "                      cannot take (default /dev/log)\n"
         "  " + std::string(VisitHistoryLimitVariable) +
         "=N  the visit history's size in bytes before it turns\n"
         "                      into PAWNHIST.OLD (default 1048576; 0: none)\n"
         "\n"
         "Read more: " +
         documentation +
         "\n"
         "The sysop's tool: pawnshop-admin --help.\n";
}

// Going up two levels from the program gives the prefix: /usr/local/bin/pawnshop leads to
// /usr/local/share/doc/pawnshop.
std::string DocumentationPlace() {
  namespace fs = std::filesystem;
  // With an error code, exists reports a failed lookup as false instead of throwing, and the
  // source tree is named.
  std::error_code error;
  const std::string program = RunningProgramPath();
  fs::path installed = fs::path(program).parent_path().parent_path() / "share/doc/pawnshop";
  // The empty test comes first: without a program path, the folder would be relative and looked up
  // in the current directory.
  if (!program.empty() && fs::exists(installed / "README.md", error))
    return "man pawnshop, and " + (installed / "README.md").string();
  // Fixed when the program is built, and returned without checking that the folder still exists.
  const std::string source = PAWNSHOP_SOURCE_DIR;
  return "man -l " + source + "/docs/pawnshop.1, and " + source + "/README.md";
}
