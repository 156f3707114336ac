// A real telnet client on a bare socket, as socat or inetd hand one to the
// door with no BBS in front: GNU telnet in a tmux pane connects, the test
// accepts and starts the door on the accepted socket. The client starts in
// line mode with local echo; the door's offer must put it into character
// mode before the ANSI probe.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "PtyProcess.h"
#include "PtySpawn.h"
#include "ShopWorld.h"
#include "TmuxPanes.h"

namespace {

using namespace std::chrono;

bool TelnetInstalled() { return system("command -v telnet >/dev/null 2>&1") == 0; }

struct Listener {
  Listener() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port = ntohs(address.sin_port);
  }
  ~Listener() { close(fd); }
  int Accept(milliseconds timeout) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) != 1) return -1;
    return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  }
  int fd = -1;
  int port = 0;
};

// The pane's line that holds the text, or empty.
std::string LineWith(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return line;
  return {};
}

TEST(TelnetClient, GetsColourMenuKeysWithoutEnterAndOneEcho) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  if (!TelnetInstalled()) GTEST_SKIP() << "telnet (Debian package inetutils-telnet) is not installed";
  ShopWorld world;
  Listener listener;
  ASSERT_NE(listener.port, 0);
  TmuxPanes panes;
  panes.Start("caller", {"telnet", "127.0.0.1", std::to_string(listener.port)}, 80, 25);
  int line = listener.Accept(seconds(15));
  ASSERT_GE(line, 0) << "telnet did not connect\n" << panes.Text("caller");
  pid_t door = ForkOnLine(line, -1, [&] { ExecProgram(PawnshopBinary(), world.fixture.Args(1), world.fixture.Root); });
  close(line);
  PtyProcess reaper(door, -1);

  // The probe was answered at once (no Enter): the intro comes in colour.
  ASSERT_TRUE(panes.WaitForText("caller", "Press any key to continue"))
      << panes.Text("caller");
  EXPECT_NE(LineWith(panes.Lines("caller", true), "Press any key").find("\x1b["), std::string::npos)
      << "no colour: the door took the client for plain text";
  // One key each, no Enter.
  panes.Keys("caller", "Space");
  ASSERT_TRUE(panes.WaitForText("caller", "eturn to VARN")) << panes.Text("caller");
  panes.Keys("caller", "g");
  ASSERT_TRUE(panes.WaitForText("caller", "Tam's Bank")) << panes.Text("caller");
  panes.Keys("caller", "d");
  ASSERT_TRUE(panes.WaitForText("caller", "How much to deposit?")) << panes.Text("caller");
  // The door has the keys before any Enter (its local screen shows them),
  // and the client shows them once: the door's echo, none of its own.
  panes.Start("sysop", {AdminBinary(), "watch", world.fixture.DoorDir, "1"}, 80, 26);
  // An arrow key between the digits (its escape sequence) types nothing.
  panes.Keys("caller", "1");
  panes.Keys("caller", "Left");
  panes.Keys("caller", "2");
  // The amount is typed on the line below the prompt.
  auto typedAmount = [](const std::vector<std::string>& lines) {
    for (size_t i = 0; i + 1 < lines.size(); ++i)
      if (lines[i].find("How much to deposit?") != std::string::npos) {
        std::string typed = lines[i + 1];
        return typed.substr(0, typed.find_last_not_of(' ') + 1);
      }
    return std::string();
  };
  ASSERT_TRUE(panes.WaitFor("sysop", [&](const std::string&) { return typedAmount(panes.Lines("sysop")) == "12"; }))
      << panes.Text("sysop");
  std::this_thread::sleep_for(milliseconds(300));  // a second echo would be there by now
  EXPECT_EQ(typedAmount(panes.Lines("caller")), "12") << panes.Text("caller");
  panes.Keys("caller", "Enter");
  ASSERT_TRUE(panes.WaitForText("caller", "Gold in Bank:")) << panes.Text("caller");
  panes.Keys("caller", "r");
  ASSERT_TRUE(panes.WaitForText("caller", "eturn to VARN")) << panes.Text("caller");
  panes.Keys("caller", "r");
  EXPECT_EQ(reaper.WaitExit(seconds(20)), std::optional<int>(0));
  EXPECT_TRUE(panes.WaitForText("caller", "Connection closed")) << panes.Text("caller");
  PlayerRecord expected = world.before;
  expected.GoldOnHand -= 12;
  expected.GoldInBank += 12;
  world.ExpectPlayerFile(expected);
}


// How the caller leaves, in a pane of some height: the door's last screen,
// and the text of it that must still be there once telnet has said its word.
struct Leaving {
  const char* Name;
  int Lines;
  bool SysopsF3;      // else the caller's R, through the credits
  const char* Kept;   // a line of the door's last screen
};

void PrintTo(const Leaving& l, std::ostream* os) { *os << l.Name; }

class LeavingInAPane : public testing::TestWithParam<Leaving> {};

// The door's last bytes leave the cursor on a fresh line below its screen:
// the client's "Connection closed by foreign host." stands on a line of its
// own, the door's last screen untouched, whatever the pane's height.
TEST_P(LeavingInAPane, TelnetsLastWordsStandOnALineOfTheirOwn) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  if (!TelnetInstalled()) GTEST_SKIP() << "telnet (Debian package inetutils-telnet) is not installed";
  const Leaving& c = GetParam();
  ShopWorld world;
  Listener listener;
  ASSERT_NE(listener.port, 0);
  TmuxPanes panes;
  panes.Start("caller", {"telnet", "127.0.0.1", std::to_string(listener.port)}, 80, c.Lines);
  int line = listener.Accept(seconds(15));
  ASSERT_GE(line, 0) << "telnet did not connect\n" << panes.Text("caller");
  pid_t door = ForkOnLine(line, -1, [&] { ExecProgram(PawnshopBinary(), world.fixture.Args(1), world.fixture.Root); });
  close(line);
  PtyProcess reaper(door, -1);
  ASSERT_TRUE(panes.WaitForText("caller", "Press any key to continue")) << panes.Text("caller");
  panes.Keys("caller", "Space");
  ASSERT_TRUE(panes.WaitForText("caller", "eturn to VARN")) << panes.Text("caller");
  if (c.SysopsF3) {
    panes.Start("sysop", {AdminBinary(), "watch", world.fixture.DoorDir, "1"}, 80, 26);
    ASSERT_TRUE(panes.WaitForText("sysop", "eturn to VARN")) << panes.Text("sysop");
    panes.Keys("sysop", "F3");
  } else {
    panes.Keys("caller", "r");
  }
  EXPECT_EQ(reaper.WaitExit(seconds(30)), std::optional<int>(0));
  const std::string closed = "Connection closed by foreign host.";
  ASSERT_TRUE(panes.WaitForText("caller", closed)) << panes.Text("caller");
  const std::vector<std::string> lines = panes.Lines("caller");
  auto lineOf = [&](const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  const int closedAt = lineOf(closed), keptAt = lineOf(c.Kept);
  ASSERT_GE(keptAt, 0) << "the door's last screen was overwritten\n" << panes.Text("caller");
  EXPECT_GT(closedAt, keptAt) << panes.Text("caller");
  std::string own = lines[static_cast<size_t>(closedAt)];
  EXPECT_EQ(own.erase(own.find_last_not_of(' ') + 1), closed) << panes.Text("caller");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingInAPane,
    testing::Values(Leaving{"ThroughTheCreditsIn25Lines", 25, false, "Pausing for five seconds"},
                    Leaving{"ThroughTheCreditsIn24Lines", 24, false, "Pausing for five seconds"},
                    Leaving{"BySysopsF3In24Lines", 24, true, "The SysOp is Returning you to VARN!!"}),
    [](const testing::TestParamInfo<Leaving>& info) { return std::string(info.param.Name); });
}  // namespace
