// The sysop's view of running nodes: pawnshop-admin watch in tmux panes
// beside callers on their own ptys, and pawnshop-admin nodes.
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "CallerSession.h"
#include "ShellCommand.h"
#include "ShopWorld.h"
#include "TmuxPanes.h"
#include "platform/LocalSocket.h"

namespace {

using namespace std::chrono;

constexpr const char* kMenuEnd = "eturn to VARN";  // the caller gets "(R)" in other colours

std::string Nodes(const DoorFixture& fixture) {
  ShellResult listed = RunShell("'" + AdminBinary() + "' nodes '" + fixture.DoorDir + "'");
  EXPECT_EQ(listed.Exit, 0) << listed.Out;
  return listed.Out;
}

std::vector<std::string> WatchWords(const DoorFixture& fixture, int node) {
  return {AdminBinary(), "watch", fixture.DoorDir, std::to_string(node)};
}

// On the first line rfind gives npos, and npos + 1 wraps to 0, the start of the text. On a last
// line without a newline the length is too large and substr cuts it at the end.
std::string LineOf(const std::string& text, const std::string& part) {
  size_t at = text.find(part);
  if (at == std::string::npos) return {};
  size_t begin = text.rfind('\n', at) + 1;
  return text.substr(begin, text.find('\n', at) - begin);
}

// The minutes left, less one where the clock's minute turned during the test.
bool ShowsMinutes(const std::string& text, int minutes) {
  // For 60 either "TimeLeft: 60" or "TimeLeft: 59" will do.
  for (int m : {minutes, minutes - 1})
    if (text.find("TimeLeft: " + std::to_string(m)) != std::string::npos) return true;
  return false;
}

// The drop file's minutes left: what F1 gave, less a minute if the clock's
// minute turned during the test.
bool MinutesAre(const ShopWorld& world, int minutes) {
  // The minutes stand on the fifth line of the drop file, index 4.
  std::string left = world.fixture.ReadLines(world.DropFile()).at(4);
  return left == std::to_string(minutes) || left == std::to_string(minutes - 1);
}

class Watch : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test's body from running.
    if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  }
  ShopWorld world;
  DoorFixture& fixture = world.fixture;
};

TEST_F(Watch, TheSysopSeesAHeadlessNodeAndHisKeysActThere) {
  CallerSession caller(fixture);
  ASSERT_TRUE(caller.EnterShop());
  TmuxPanes panes;
  auto start = steady_clock::now();
  panes.Start("watcher", WatchWords(fixture, 1), 80, 26);
  ASSERT_TRUE(panes.WaitFor("watcher", [](const std::string& shown) {
    return shown.find(kMenuEnd) != std::string::npos && ShowsMinutes(shown, 60);
  })) << panes.Text("watcher");
  std::cout << "[ watch showed the menu and the status line after "
            << duration_cast<milliseconds>(steady_clock::now() - start).count() << " ms ]\n";
  std::string status = LineOf(panes.Text("watcher"), "TimeLeft:");
  EXPECT_NE(status.find("Bob Caller"), std::string::npos) << status;
  EXPECT_NE(status.find("Tam's Pawn Shop  v1.0"), std::string::npos) << status;
  EXPECT_EQ(caller.process->Received().find("TimeLeft"), std::string::npos) << "the caller saw the status line";

  // F1 is the sysop's: five minutes more, on the status line and for `nodes`.
  panes.Keys("watcher", "F1");
  ASSERT_TRUE(panes.WaitFor("watcher", [](const std::string& shown) { return ShowsMinutes(shown, 65); }))
      << panes.Text("watcher");
  std::string listed = LineOf(Nodes(fixture), "Bob Caller");
  EXPECT_TRUE(listed.find(" 65  ") != std::string::npos || listed.find(" 64  ") != std::string::npos) << listed;

  // A terminal too small says so and keeps the status line on its last line.
  panes.Start("small", WatchWords(fixture, 1), 80, 20);
  ASSERT_TRUE(panes.WaitForText("small", "smaller than 80x25")) << panes.Text("small");
  std::vector<std::string> small = panes.Lines("small");
  ASSERT_EQ(small.size(), 20u);
  EXPECT_NE(small[0].find("smaller than 80x25: part not shown; Ctrl-] detaches"), std::string::npos) << small[0];
  EXPECT_NE(small[19].find("TimeLeft: 6"), std::string::npos) << panes.Text("small");
  panes.Keys("small", "C-]");
  EXPECT_EQ(panes.WaitExit("small"), std::optional<int>(0)) << panes.Text("small");

  // A watcher killed outright: the caller goes on as if nothing happened.
  kill(panes.Pid("watcher"), SIGKILL);
  ASSERT_TRUE(panes.WaitExit("watcher").has_value());
  EXPECT_EQ(panes.ExitStatus("watcher"), std::optional<int>(128 + SIGKILL));
  caller.process->Send("l");
  ASSERT_TRUE(caller.Expect("Here is my current inventory."));
  ASSERT_TRUE(caller.Answer("Press any key to continue", " "));
  ASSERT_TRUE(caller.Expect(kMenuEnd));

  // Another user may not even connect.
  chmod(fixture.Root.c_str(), 0755);
  chmod(fixture.DoorDir.c_str(), 0755);
  if (geteuid() == 0) {
    pid_t child = fork();
    if (child == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
      int fd = ConnectInFolder(fixture.DoorDir, ConsoleSocketName(1));
      _exit(fd < 0 && errno == EACCES ? 0 : 11);
    }
    int code = -1;
    waitpid(child, &code, 0);
    EXPECT_TRUE(WIFEXITED(code) && WEXITSTATUS(code) == 0) << "another user got in";
  }

  // F3 from a new watcher: the caller goes back to VARN with the record saved.
  panes.Start("second", WatchWords(fixture, 1), 80, 26);
  ASSERT_TRUE(panes.WaitForText("second", kMenuEnd)) << panes.Text("second");
  panes.Keys("second", "F3");
  ASSERT_TRUE(caller.Expect("The SysOp is Returning you to VARN!!"));
  EXPECT_EQ(caller.WaitExit(), std::optional<int>(0));
  EXPECT_EQ(panes.WaitExit("second"), std::optional<int>(0)) << panes.Text("second");
  EXPECT_NE(panes.Text("second").find("node 1 has ended"), std::string::npos) << panes.Text("second");
  world.ExpectPlayerFile(world.before);
  EXPECT_TRUE(MinutesAre(world, 65)) << world.fixture.ReadLines(world.DropFile()).at(4);
  EXPECT_FALSE(fixture.Exists(fixture.DoorDir + "/" + ConsoleSocketName(1))) << "the socket stayed";
}

// The node in local mode draws its own console in a pane; two watchers'
// panes show the same 25 rows, character for character and in the same
// colours.
TEST_F(Watch, TwoWatchersSeeTheNodesOwnScreenCellForCell) {
  DropFileSetup local;
  local.PlayerNumber = ShopWorld::CallerRecord - 1;
  local.PlayerName = "Bob";
  local.Port = 0;
  local.Driver = "LOCAL";
  fixture.WriteDropFile(local);
  TmuxPanes panes;
  std::vector<std::string> door = {PawnshopBinary()};
  for (const std::string& a : fixture.Args(1)) door.push_back(a);
  panes.Start("node", door, 80, 25);
  ASSERT_TRUE(panes.WaitForText("node", "Press any key to continue")) << panes.Text("node");
  // The watchers join at the pause before the menu, so the menu has to reach them as a change to a
  // screen they already show.
  panes.Start("a", WatchWords(fixture, 1), 80, 26);
  panes.Start("b", WatchWords(fixture, 1), 80, 26);
  ASSERT_TRUE(panes.WaitForText("a", "Press any key to continue")) << panes.Text("a");
  ASSERT_TRUE(panes.WaitForText("b", "Press any key to continue")) << panes.Text("b");
  panes.Keys("node", "Space");
  ASSERT_TRUE(panes.WaitForText("node", kMenuEnd)) << panes.Text("node");

  auto screen = [&](const std::string& pane) {
    std::vector<std::string> lines = panes.Lines(pane, true);
    // The watchers' panes have 26 lines and the node's 25; cutting to 25 makes them comparable.
    lines.resize(25);
    return lines;
  };
  std::vector<std::string> own, seenA, seenB;
  auto end = steady_clock::now() + seconds(15);
  // The three panes are captured one after the other, and an update may fall in between. The loop
  // therefore repeats until one round agrees or 15 seconds are over, and the checks below judge
  // the last round.
  do {
    std::this_thread::sleep_for(milliseconds(100));
    own = screen("node");
    seenA = screen("a");
    seenB = screen("b");
  } while ((own != seenA || own != seenB) && steady_clock::now() < end);
  EXPECT_EQ(seenA, own);
  EXPECT_EQ(seenB, own);
  // Row 25 of the node's own console, index 24, is the status line, so the comparison above covers
  // it too.
  EXPECT_TRUE(ShowsMinutes(own[24], 60)) << own[24];
  bool coloured = false;
  for (const std::string& line : own) coloured = coloured || line.find("\x1b[") != std::string::npos;
  EXPECT_TRUE(coloured) << "nothing in colour: the comparison would miss the attributes";

  // Ctrl-] detaches one; the other and the node go on.
  panes.Keys("a", "C-]");
  EXPECT_EQ(panes.WaitExit("a"), std::optional<int>(0));
  EXPECT_NE(panes.Text("a").find("left node 1; its door goes on"), std::string::npos) << panes.Text("a");
  panes.Keys("node", "r");
  ASSERT_TRUE(panes.WaitForText("b", "Pausing for five seconds")) << panes.Text("b");
  // Leaving includes the five-second pause, so the limit is set at 20 seconds.
  EXPECT_EQ(panes.WaitExit("node", seconds(20)), std::optional<int>(0));
  EXPECT_EQ(panes.WaitExit("b"), std::optional<int>(0));
}

TEST(Nodes, ListsTheRunningNodesAndNoneThatEndedOrWasKilled) {
  ShopWorld world;
  DoorFixture& fixture = world.fixture;
  fixture.WriteConfig(2);
  DropFileSetup alice;
  alice.PlayerNumber = 0;
  alice.PlayerName = "Alice";
  fixture.WriteDropFile(alice, 2);

  EXPECT_NE(Nodes(fixture).find("no node is running"), std::string::npos);
  auto bob = std::make_unique<CallerSession>(fixture, 1);
  auto other = std::make_unique<CallerSession>(fixture, 2);
  ASSERT_TRUE(bob->EnterShop());
  ASSERT_TRUE(other->EnterShop());
  std::string both = Nodes(fixture);
  std::string one = LineOf(both, "Bob Caller"), two = LineOf(both, "Alice Other");
  // rfind from position 0 with the result 0 means that the line starts with this text, which pins
  // the node number and the name to their columns.
  EXPECT_EQ(one.rfind("   1  Bob Caller", 0), 0u) << both;
  EXPECT_EQ(two.rfind("   2  Alice Other", 0), 0u) << both;
  EXPECT_TRUE(one.find(" 60  ") != std::string::npos || one.find(" 59  ") != std::string::npos) << both;
  EXPECT_NE(both.find("2 nodes running"), std::string::npos) << both;

  ASSERT_TRUE(bob->LeaveShop());
  // A killed process cannot clean up, so its socket file stays while the one of the node that left
  // properly is gone. The list must still come out empty: the file alone does not make a node a
  // running one.
  other->process->Signal(SIGKILL);
  other->WaitExit();
  EXPECT_TRUE(fixture.Exists(fixture.DoorDir + "/" + ConsoleSocketName(2))) << "a killed door leaves its socket";
  EXPECT_FALSE(fixture.Exists(fixture.DoorDir + "/" + ConsoleSocketName(1)));
  std::string none = Nodes(fixture);
  EXPECT_NE(none.find("no node is running"), std::string::npos) << none;

  // The node started again takes the killed door's socket over.
  other = std::make_unique<CallerSession>(fixture, 2);
  ASSERT_TRUE(other->EnterShop());
  std::string again = Nodes(fixture);
  EXPECT_NE(LineOf(again, "Alice Other").find("   2  "), std::string::npos) << again;
  EXPECT_NE(again.find("1 node running"), std::string::npos) << again;
  ASSERT_TRUE(other->LeaveShop());
}

// The node's own door, run by a user who does not own the door folder:
// not believed, but named as the node's door, not as an impostor.
TEST(Nodes, ADoorRunByAnotherUserIsNamedAsTheNodesDoor) {
  if (geteuid() != 0) GTEST_SKIP() << "a door of another user than the folder's owner needs root";
  ShopWorld world;
  auto door = world.DoorWithoutPrivileges();
  if (!door.Unreachable.empty()) GTEST_SKIP() << door.Unreachable;
  // The folder root's, open to all: the door runs as nobody in it.
  ASSERT_EQ(chown(world.fixture.DoorDir.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(world.fixture.DoorDir.c_str(), 0777), 0);
  CallerSession bob(world.fixture, 1, true, door.Prepare, door.Program);
  ASSERT_TRUE(bob.EnterShop());
  std::string out;
  FILE* pipe = popen(("'" + AdminBinary() + "' nodes '" + world.fixture.DoorDir + "' 2>&1").c_str(), "r");
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  EXPECT_NE(pclose(pipe), 0) << out;
  EXPECT_NE(out.find("node 1: the door on it runs as uid 65534, neither the door folder's owner (uid 0) nor root: "
                     "not believed"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("impostor"), std::string::npos) << out;
  ASSERT_TRUE(bob.LeaveShop());
}

// A folder where node 1's socket belongs: the visit goes on unwatched, and
// the log tells the sysop why nodes and watch do not see the node.
TEST(Nodes, AFolderAtTheSocketsPathIsLogged) {
  ShopWorld world;
  const std::string socketPath = world.fixture.DoorDir + "/" + ConsoleSocketName(1);
  ASSERT_TRUE(std::filesystem::create_directory(socketPath));
  CallerSession bob(world.fixture);
  ASSERT_TRUE(bob.EnterShop());
  EXPECT_EQ(world.LastLogMessage(),
            socketPath + " is a folder: the console cannot be watched (pawnshop-admin watch, nodes) on this node");
  ASSERT_TRUE(bob.LeaveShop());
  EXPECT_TRUE(std::filesystem::is_directory(socketPath));
}

}  // namespace
