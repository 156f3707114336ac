// watch: a node's console on this terminal, live; what the sysop types goes
// to the node as its local keyboard. Ctrl-] detaches.
#include <poll.h>
#include <unistd.h>

#include <iostream>
#include <ostream>

#include "admin/AdminCommand.h"
#include "admin/Arguments.h"
#include "admin/NodeSocket.h"
#include "platform/CursesConsole.h"
#include "platform/TerminationSignals.h"
#include "term/Cp437.h"

namespace {

constexpr char kDetachKey = 0x1d;  // Ctrl-]
constexpr int kHelloWaitMs = 3000;

std::string NoteFor(CursesConsole& console, int node) {
  int lines, columns;
  console.TerminalSize(lines, columns);
  if (lines < VideoMemory::Rows || columns < VideoMemory::Columns)
    // Within 80 columns up to a 999x999 terminal: the detach key is its end.
    return "terminal " + std::to_string(columns) + "x" + std::to_string(lines) +
           " smaller than 80x25: part not shown; Ctrl-] detaches";
  // Exactly the screen's size: no line to spare.
  if (lines == VideoMemory::Rows) return "";
  return " node " + std::to_string(node) + "  F1/F2 time  F3 back to VARN  F4 hang up  Ctrl-] detaches";
}

enum class WatchEnd { Ended, Detached, Lost, Signalled };

struct Watch {
  Watch(NodeSocket& socket, int node) : Socket(socket), Node(node) {}
  NodeSocket& Socket;
  int Node;
  VideoMemory Video;
  CursesConsole Console{Video, Cp437ToUnicode, 0, 1};
  std::string LastLine;

  // Applies what the door sent; true when the screen should be drawn.
  bool TakeMessages(std::optional<WatchEnd>& end) {
    bool draw = false;
    while (auto message = Socket.Receive(0)) {
      switch (message->Type) {
        case ShareProtocol::Row: ApplyRow(message->Payload, Video); break;
        case ShareProtocol::Cursor: draw = ApplyCursor(message->Payload, Video) || draw; break;
        case ShareProtocol::End:
          LastLine = message->Payload;
          end = WatchEnd::Ended;
          return draw;
        default: break;  // newer messages of the same version: not ours to know
      }
    }
    if (Socket.Closed()) end = WatchEnd::Lost;
    return draw;
  }

  std::optional<WatchEnd> TakeKeys() {
    std::string key;
    while (Console.ReadKey(key)) {
      if (key == std::string(1, kDetachKey)) return WatchEnd::Detached;
      if (!Socket.Send(ShareProtocol::Key, key)) return WatchEnd::Lost;
    }
    return std::nullopt;
  }

  WatchEnd Run() {
    Console.SetNote(NoteFor(Console, Node));
    std::pair<int, int> size;
    Console.TerminalSize(size.first, size.second);
    for (;;) {
      std::optional<WatchEnd> end;
      bool draw = TakeMessages(end);
      if (!end) end = TakeKeys();
      std::pair<int, int> now;
      Console.TerminalSize(now.first, now.second);
      if (now != size) {
        size = now;
        Console.SetNote(NoteFor(Console, Node));
        draw = true;
      }
      if (draw) Console.Refresh();
      if (end) return *end;
      if (TerminationSignalled()) return WatchEnd::Signalled;
      pollfd fds[3] = {{Socket.Fd(), POLLIN, 0}, {Console.KeyFd(), POLLIN, 0}, {TerminationWakeFd(), POLLIN, 0}};
      if (Console.HasPendingKey()) continue;
      poll(fds, 3, -1);  // a resize interrupts it and comes as a key
      if (fds[1].revents & (POLLHUP | POLLERR)) return WatchEnd::Signalled;
    }
  }
};

int Run(Arguments& args, std::ostream& out) {
  std::vector<std::string> words = args.Positionals(2, 2);
  const std::string& dir = words[0];
  int node = static_cast<int>(args.WholeNumber(words[1], "the node", 0, 99));
  NodeSocket socket(dir, node);
  if (socket.State() != NodeSocket::Outcome::Connected) throw AdminFailure{AdminExit::Problem, socket.Problem()};
  if (!isatty(0) || !isatty(1)) throw AdminFailure{AdminExit::Problem, "watch draws on a terminal: run it in one"};
  std::optional<ShareMessage> hello;
  if (socket.Send(ShareProtocol::Attach, std::string(1, static_cast<char>(ShareProtocol::Version))))
    hello = socket.Receive(kHelloWaitMs);
  std::string prefix = "node " + std::to_string(node) + ": ";
  if (hello && hello->Type == ShareProtocol::Refused) throw AdminFailure{AdminExit::Problem, prefix + hello->Payload};
  int version = 0, shownNode = 0;
  if (!hello || hello->Type != ShareProtocol::Hello || !DecodeHello(hello->Payload, version, shownNode))
    throw AdminFailure{AdminExit::Problem, prefix + "the door did not answer"};

  InstallTerminationSignals();
  Watch watch(socket, node);
  watch.Console.Activate(CallerLine::Local);
  if (watch.Console.Headless())
    throw AdminFailure{AdminExit::Problem, "cannot draw on this terminal (is TERM set to a terminal type?)"};
  WatchEnd end = watch.Run();
  watch.Console.Restore();
  switch (end) {
    case WatchEnd::Ended:
      out << "pawnshop-admin: " << watch.LastLine << "\n";
      return AdminExit::Ok;
    case WatchEnd::Detached:
    case WatchEnd::Signalled:
      out << "pawnshop-admin: left node " << node << "; its door goes on\n";
      return AdminExit::Ok;
    case WatchEnd::Lost: break;
  }
  throw AdminFailure{AdminExit::Problem,
                     prefix + "the connection closed without a word (the door was killed, or this "
                              "watcher fell behind and was dropped)"};
}

}  // namespace

const AdminCommand WatchCommand{
    "watch", "DOOR_DIR NODE",
    "Shows a running node's console live on this terminal; the keys typed are the node's local keys.",
    "DOOR_DIR is the door's folder, the one after /CP on the door's command line; NODE its\n"
    "/N number. The node's screen is drawn as its own console shows it: the caller's screen\n"
    "in rows 1 to 24 and the status line in row 25, in colour, the PC characters as UTF-8.\n"
    "A terminal of 26 lines or more shows a help line below. One smaller than 80 x 25 says\n"
    "so on its top line and keeps the status line on its last, losing the caller's top rows.\n"
    "What you type is the node's local keyboard:\n"
    "F1 and F2 give the caller 5 minutes more or less, F3 sends the caller back to VARN\n"
    "(the record saved), F4 hangs up, and other keys are taken as the door takes local keys.\n"
    "Ctrl-] detaches and leaves the node running; so do SIGTERM and SIGHUP. Several watchers\n"
    "may watch one node at once; a watcher that falls behind is dropped by the door, which\n"
    "never waits for it. Only the door's own user and root may watch; a socket served\n"
    "by anyone but the door folder's owner or root is sent nothing.\n\n"
    "Exit status: 0 the node ended (its last line is shown) or you detached, 1 the node is\n"
    "not running, refused, or the connection was lost, 2 bad arguments.\n",
    Run};
