// The sysop's commonest mistakes as the door meets them: two doors given
// one node number, local mode without a terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "CallerSession.h"
#include "ShopWorld.h"
#include "VisitSteps.h"
#include "platform/LocalSocket.h"

namespace {

using namespace std::chrono;

// The second door on node 1 tells its caller, logs it, writes nothing and
// ends within seconds; the first keeps its visit and its console socket.
TEST(TwoDoorsOnOneNode, TheSecondStopsAndTheFirstGoesOn) {
  ShopWorld world;
  CallerSession first(world.fixture);
  Progress progress(first, world.before);
  ASSERT_TRUE(EnterAndDeposit(progress));
  const std::string socket = world.fixture.DoorDir + "/" + ConsoleSocketName(1);
  struct stat before {};
  ASSERT_EQ(stat(socket.c_str(), &before), 0);
  std::string drop = world.fixture.ReadFile(world.DropFile());
  std::string amount = world.fixture.ReadFile(world.fixture.DoorDir + "/PAWN.AMT");

  auto started = steady_clock::now();
  CallerSession second(world.fixture, 1, false);
  ASSERT_TRUE(second.Expect("Node 1 is already in use, please notify the SysOp ..."));
  EXPECT_EQ(second.WaitExit(), std::optional<int>(0));
  EXPECT_LT(steady_clock::now() - started, seconds(15));
  EXPECT_EQ(world.LastLogMessage(), "Node 1 is already in use by another door!!!, Terminating...");
  EXPECT_EQ(world.fixture.ReadFile(world.DropFile()), drop);
  EXPECT_EQ(world.fixture.ReadFile(world.PlayerFile()), world.playerFileBefore);
  EXPECT_EQ(world.fixture.ReadFile(world.fixture.DoorDir + "/PAWN.AMT"), amount);
  struct stat after {};
  ASSERT_EQ(stat(socket.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the second door took the node's console socket";

  ASSERT_TRUE(Deposit(progress, 100));
  ASSERT_TRUE(first.LeaveShop());
  world.ExpectPlayerFile(progress.Expected);
  world.ExpectDropFileRewritten();
}

struct LocalRun {
  const char* name;
  bool onTerminal;
  const char* term;  // nullptr: unset
  const char* says;
};

void PrintTo(const LocalRun& r, std::ostream* out) { *out << r.name; }

class LocalModeWithoutATerminal : public testing::TestWithParam<LocalRun> {};

// Said on standard error and in the log, and the door ends at once instead
// of waiting unseen for keys.
TEST_P(LocalModeWithoutATerminal, IsSaidAndEndsAtOnce) {
  const LocalRun& run = GetParam();
  ShopWorld world;
  DropFileSetup local;
  local.PlayerNumber = ShopWorld::CallerRecord - 1;
  local.PlayerName = "Bob";
  local.Port = 0;
  local.Driver = "LOCAL";
  world.fixture.WriteDropFile(local);
  world.dropFileBefore = world.fixture.ReadFile(world.DropFile());
  std::string message = std::string("Local mode needs a terminal: ") + run.says + "!!!, Terminating...";
  auto started = steady_clock::now();
  std::string err;
  std::vector<std::string> args = world.fixture.Args(1);
  std::vector<std::string> words;
  if (run.onTerminal) {
    // The pty's child gets TERM=xterm: env sets it again, or takes it away.
    if (run.term) {
      words = {std::string("TERM=") + run.term};
    } else {
      words = {"-u", "TERM"};
    }
    words.push_back(PawnshopBinary());
    words.insert(words.end(), args.begin(), args.end());
    PtyProcess door("/usr/bin/env", words, world.fixture.Root);
    ASSERT_TRUE(door.WaitFor(message, seconds(10))) << door.Received();
    EXPECT_EQ(door.WaitExit(), std::optional<int>(0));
  } else {
    std::string command = "cd '" + world.fixture.Root + "' && '" + PawnshopBinary() + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>&1 </dev/null | cat";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) err.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_NE(err.find("pawnshop: " + message), std::string::npos) << err;
  }
  EXPECT_LT(steady_clock::now() - started, seconds(10));
  EXPECT_EQ(world.LastLogMessage(), message);
  EXPECT_EQ(world.fixture.ReadFile(world.PlayerFile()), world.playerFileBefore);
  world.ExpectDropFileAsBefore();
}

const LocalRun LocalRuns[] = {
    {"NoTerminalOnStandardOutput", false, "xterm", "standard input and output are not a terminal"},
    {"TermUnset", true, nullptr, "TERM is not set"},
    {"TermDumb", true, "dumb", "the terminal TERM=dumb cannot place the cursor"},
};

INSTANTIATE_TEST_SUITE_P(Runs, LocalModeWithoutATerminal, testing::ValuesIn(LocalRuns),
                         [](const testing::TestParamInfo<LocalRun>& info) { return std::string(info.param.name); });

}  // namespace
