// watch: a node's console on this terminal, live; what the sysop types goes
// to the node as its local keyboard. Ctrl-T chats with the caller, Ctrl-]
// detaches.
#include <poll.h>
#include <unistd.h>

#include <iostream>
#include <ostream>
#include <string_view>
#include <utility>

#include "admin/AdminCommand.h"
#include "admin/Arguments.h"
#include "admin/NodeSocket.h"
#include "admin/TextForSysop.h"
#include "platform/CursesConsole.h"
#include "platform/TerminationSignals.h"
#include "term/Cp437.h"

namespace {

constexpr char kDetachKey = 0x1d;  // Ctrl-]
// Neither terminals nor tmux nor screen take these.
constexpr char kChatKey = 0x14;    // Ctrl-T: talk
constexpr char kKeysKey = 0x0b;    // Ctrl-K: the keys, where no line is spare
// Bounds the wait for the answer to Attach, so a door that takes the connection but stays silent
// ends in an error message, not in a hang.
constexpr int kHelloWaitMs = 3000;

constexpr std::string_view kKeysLine =
    " F1 +5 min  F2 -5 min  F3 back to VARN  F4 hang up  Ctrl-T chat  Ctrl-] detach";

// The line below the node's 25 rows, or over its top row where the
// terminal has no line to spare: what the door said of a chat, else the
// keys (always where there is room, on Ctrl-K where not).
std::string NoteFor(CursesConsole& console, int node, const std::string& word, bool keysAsked) {
  int lines, columns;
  console.TerminalSize(lines, columns);
  // The order of the tests is the order of importance: a word about the chat hides the keys, and
  // keys asked for hide the warning about a small terminal.
  if (!word.empty()) return " node " + std::to_string(node) + ": " + word;
  const bool small = lines < VideoMemory::Rows || columns < VideoMemory::Columns;
  // 80x26 shows the keys unasked and 80x25 only after Ctrl-K; 70x26 has a spare line but counts as
  // small, so it gets the warning below.
  if (keysAsked || (lines > VideoMemory::Rows && !small)) return std::string(kKeysLine);
  if (small)
    // Within 80 columns up to a 999x999 terminal: the detach key is its end.
    return "terminal " + std::to_string(columns) + "x" + std::to_string(lines) +
           " smaller than 80x25: part not shown; Ctrl-] detaches";
  return "";
}

// Why the watching stopped: the door sent its End message, the user pressed the detach key, the
// connection broke, or a termination signal or the loss of the terminal ended it. Run turns these
// into the last line printed and the exit status.
enum class WatchEnd { Ended, Detached, Lost, Signalled };

// One watching session. The socket is borrowed and must outlive it. Video has to stay declared
// before Console, because members are initialised in that order and Console is built from Video.
struct Watch {
  Watch(NodeSocket& socket, int node) : Socket(socket), Node(node) {}
  NodeSocket& Socket;
  int Node;
  VideoMemory Video;
  CursesConsole Console{Video, Cp437ToUnicode, 0, 1};
  std::string LastLine;
  std::string Word;  // the door's, of the chat
  bool KeysAsked = false;
  // Set where the chat word or the Ctrl-K switch changes; the loop in Run takes it back to false
  // and rebuilds the note.
  bool NoteChanged = false;

  void ShowNote() { Console.SetNote(NoteFor(Console, Node, Word, KeysAsked)); }

  // Applies what the door sent; true when the screen should be drawn.
  bool TakeMessages(std::optional<WatchEnd>& end) {
    bool draw = false;
    while (auto message = Socket.Receive(0)) {
      switch (message->Type) {
        // A row only changes Video. Whether to draw is left to the cursor messages, so several
        // rows can arrive before one refresh.
        case ShareProtocol::Row: ApplyRow(message->Payload, Video); break;
        // ApplyCursor stands left of the || so that it still runs when draw is already true; the
        // other way round, later cursor moves in the same batch would be skipped.
        case ShareProtocol::Cursor: draw = ApplyCursor(message->Payload, Video) || draw; break;
        case ShareProtocol::End:
          LastLine = message->Payload;
          end = WatchEnd::Ended;
          // Returns before the test for a closed socket, so a door that says End and then closes
          // counts as Ended, not Lost.
          return draw;
        case ShareProtocol::Word:
          Word = ShownText(message->Payload);
          NoteChanged = true;
          break;
        default: break;  // newer messages of the same version: not ours to know
      }
    }
    // Tested after the queue is drained, so messages that came before the connection closed are
    // still applied.
    if (Socket.Closed()) end = WatchEnd::Lost;
    return draw;
  }

  // Handles the waiting keys in turn and returns nothing when the session goes on. Detach and
  // Ctrl-K are kept here; Ctrl-T becomes a Chat message with no payload, and other keys are sent
  // as they are.
  std::optional<WatchEnd> TakeKeys() {
    std::string key;
    while (Console.ReadKey(key)) {
      if (key == std::string(1, kDetachKey)) return WatchEnd::Detached;
      if (key == std::string(1, kKeysKey)) {
        KeysAsked = !KeysAsked;
        NoteChanged = true;
        continue;
      }
      const bool sent = key == std::string(1, kChatKey) ? Socket.Send(ShareProtocol::Chat, "")
                                                        : Socket.Send(ShareProtocol::Key, key);
      if (!sent) return WatchEnd::Lost;
    }
    return std::nullopt;
  }

  WatchEnd Run() {
    ShowNote();
    std::pair<int, int> size;
    Console.TerminalSize(size.first, size.second);
    for (;;) {
      std::optional<WatchEnd> end;
      bool draw = TakeMessages(end);
      // Once the door has ended or the connection is lost, keys are no longer read, so nothing is
      // sent into a dead connection and the first reason stands.
      if (!end) end = TakeKeys();
      std::pair<int, int> now;
      Console.TerminalSize(now.first, now.second);
      // The note depends on the terminal size as well as on its own state, so a resize rebuilds it
      // too.
      if (now != size || std::exchange(NoteChanged, false)) {
        size = now;
        ShowNote();
        draw = true;
      }
      if (draw) Console.Refresh();
      // Tested after the refresh, so changes that came along with the end are drawn first.
      if (end) return *end;
      if (TerminationSignalled()) return WatchEnd::Signalled;
      pollfd fds[3] = {{Socket.Fd(), POLLIN, 0}, {Console.KeyFd(), POLLIN, 0}, {TerminationWakeFd(), POLLIN, 0}};
      // A key the console already holds would not make its descriptor readable, and poll would
      // then sleep on it without limit.
      if (Console.HasPendingKey()) continue;
      poll(fds, 3, -1);  // a resize interrupts it and comes as a key
      // A terminal that is gone keeps reporting the hang-up, so going on would make poll return at
      // once on every pass.
      if (fds[1].revents & (POLLHUP | POLLERR)) return WatchEnd::Signalled;
    }
  }
};

int Run(Arguments& args, std::ostream& out) {
  std::vector<std::string> words = args.Positionals(2, 2);
  const std::string& dir = words[0];
  int node = static_cast<int>(args.WholeNumber(words[1], "the node", 0, 99));
  NodeSocket socket(dir, node);
  // Connection, terminal and handshake are checked before curses takes the screen, so these
  // failures appear as plain lines.
  if (socket.State() != NodeSocket::Outcome::Connected) throw AdminFailure{AdminExit::Problem, socket.Problem()};
  if (!isatty(0) || !isatty(1)) throw AdminFailure{AdminExit::Problem, "watch draws on a terminal: run it in one"};
  std::optional<ShareMessage> hello;
  if (socket.Send(ShareProtocol::Attach, std::string(1, static_cast<char>(ShareProtocol::Version))))
    hello = socket.Receive(kHelloWaitMs);
  std::string prefix = "node " + std::to_string(node) + ": ";
  if (hello && hello->Type == ShareProtocol::Refused) throw AdminFailure{AdminExit::Problem, prefix + hello->Payload};
  int version = 0, shownNode = 0;
  // No answer in time, an Attach that could not be sent, another message type and a payload that
  // does not decode all end in the same failure.
  if (!hello || hello->Type != ShareProtocol::Hello || !DecodeHello(hello->Payload, version, shownNode))
    throw AdminFailure{AdminExit::Problem, prefix + "the door did not answer"};

  // Installed before the console is activated, so that a signal ends the loop and control still
  // passes through Restore below.
  InstallTerminationSignals();
  Watch watch(socket, node);
  watch.Console.Activate(CallerLine::Local);
  if (watch.Console.Headless())
    throw AdminFailure{AdminExit::Problem, "cannot draw on this terminal (is TERM set to a terminal type?)"};
  WatchEnd end = watch.Run();
  // Must come before any output: the text would otherwise land on the curses screen.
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

// main.cpp matches the first text against the command line, prints the second and third in its
// list of commands, and shows the long one for --help.
const AdminCommand WatchCommand{
    "watch", "DOOR_DIR NODE",
    "Shows a running node's console live on this terminal; the keys typed are the node's local keys.",
    "DOOR_DIR is the door's folder, the one after /CP on the door's command line; NODE its\n"
    "/N number. The node's screen is drawn as its own console shows it: the caller's screen\n"
    "in rows 1 to 24 and the status line in row 25, in colour, the PC characters as UTF-8.\n"
    "A terminal of 26 lines or more shows the keys on a line below; on one of 25, Ctrl-K\n"
    "shows them over the top line (and again hides them). One smaller than 80 x 25 says so\n"
    "on its top line and keeps the status line on its last, losing the caller's top rows.\n"
    "What you type is the node's local keyboard:\n"
    "F1 and F2 give the caller 5 minutes more or less, F3 sends the caller back to VARN\n"
    "(the record saved), F4 hangs up, and other keys are taken as the door takes local keys.\n"
    "Ctrl-T opens a chat with the caller: a frame on the caller's screen shows the line\n"
    "each side types, and each line sent with Enter. The caller's time and keyboard\n"
    "time-out stand still meanwhile (row 25 says so). Ctrl-T again or Esc ends the chat,\n"
    "and the caller's screen comes back as it was, at the same prompt; F1 to F4 still act.\n"
    "One watcher chats at a time; the others see the chat. A caller whose terminal takes no\n"
    "ANSI cannot be chatted with.\n"
    "Ctrl-] detaches and leaves the node running; so do SIGTERM and SIGHUP. Several watchers\n"
    "may watch one node at once; a watcher that falls behind is dropped by the door, which\n"
    "never waits for it. Only the door's own user and root may watch; a socket served\n"
    "by anyone but the door folder's owner or root is sent nothing.\n\n"
    "Exit status: 0 the node ended (its last line is shown) or you detached, 1 the node is\n"
    "not running, refused, or the connection was lost, 2 bad arguments.\n",
    Run};
