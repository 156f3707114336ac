// One caller, one visit at a time, and a register that counts each caller
// once: the same caller started on a second node while still in the shop
// on the first is turned away without touching the record, and a new
// caller who hangs up again and again is one entry in the register.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "FileText.h"
#include "ShopWorld.h"
#include "VisitSteps.h"
#include "platform/LocalSocket.h"

namespace {

const char kInUse[] = "on another node already";

// Node 1 is the first visit; the second is started on node 2. (A node
// number started twice is stopped before the register: SysopMistakeTest.)
TEST(SecondVisit, IsTurnedAwayAndCostsTheFirstNothing) {
  const int secondNode = 2;
  ShopWorld world;
  world.fixture.WriteConfig(secondNode);
  DropFileSetup d;
  d.PlayerNumber = ShopWorld::CallerRecord - 1;
  d.PlayerName = "Bob";
  world.fixture.WriteDropFile(d, secondNode);
  CallerSession first(world.fixture);
  Progress progress(first, world.before);
  ASSERT_TRUE(EnterAndDeposit(progress));

  std::string dropOfSecond = world.fixture.ReadFile(world.fixture.DropPath(secondNode));
  CallerSession second(world.fixture, secondNode);
  ASSERT_TRUE(second.Expect(kInUse));
  ASSERT_TRUE(second.Answer("Press any key to continue", " "));
  EXPECT_EQ(second.WaitExit(), std::optional<int>(0));
  // The second visit wrote nothing back: Bob's record is as he came in.
  EXPECT_EQ(world.fixture.ReadFile(world.PlayerFile()), world.playerFileBefore);
  EXPECT_EQ(world.fixture.ReadFile(world.fixture.DropPath(secondNode)), dropOfSecond);
  EXPECT_EQ(world.LastLogMessage(), "Bob Caller is in the shop on another node: turned away");

  // The first visit goes on and keeps its deposit.
  ASSERT_TRUE(Deposit(progress, 100));
  ASSERT_TRUE(first.LeaveShop());
  world.ExpectPlayerFile(progress.Expected);
  EXPECT_EQ(world.fixture.ReadFile(world.fixture.DoorDir + "/PAWN.AMT"), "1\r\n");
  EXPECT_EQ(world.fixture.ReadFile(world.fixture.DoorDir + "/PAWN.DAT"), PadText("Bob Caller", 50) + TodayStamp());
}

TEST(OneVisit, ACallerKilledInTheShopLeavesNoClaimBehind) {
  ShopWorld world;
  {
    CallerSession first(world.fixture);
    ASSERT_TRUE(first.EnterShop());
    first.process->Signal(SIGKILL);
    first.WaitExit();
  }
  // The node's lock went with the process: nothing of it stops the next door.
  DepositAndLeave(world);
}

// Bob's door killed in the shop; `pid` is its process id.
void KillADoorInTheShop(ShopWorld& world, std::string& pid) {
  CallerSession first(world.fixture);
  ASSERT_TRUE(first.EnterShop());
  pid = std::to_string(first.process->Pid());
  first.process->Signal(SIGKILL);
  first.WaitExit();
}

// A door killed just after it made its temporary drop file (before the
// rename) leaves it behind: the node's next visit removes it, and leaves
// another node's alone.
TEST(OneVisit, ATemporaryDropFileOfAKilledDoorIsGoneAfterTheNextVisit) {
  ShopWorld world;
  std::string killed;
  ASSERT_NO_FATAL_FAILURE(KillADoorInTheShop(world, killed));
  const std::string game = world.fixture.GameDir + "/";
  world.fixture.WriteFile(game + "INFO$$$$.1." + killed, "line1\r\nli");
  world.fixture.WriteFile(game + "INFO$$$$.2." + killed, "line1\r\nli");
  DepositAndLeave(world);
  EXPECT_EQ(testkit::TemporaryDropFiles(world.fixture.GameDir, 1), std::vector<std::string>{});
  EXPECT_EQ(testkit::TemporaryDropFiles(world.fixture.GameDir, 2), std::vector<std::string>{"INFO$$$$.2." + killed});
}

// A Unix socket bound at folder/name, left as a killed door leaves it.
void LeaveSocketIn(const std::string& folder, const std::string& name) {
  int dir = open(folder.c_str(), O_PATH | O_DIRECTORY);
  ASSERT_GE(dir, 0) << folder;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = "/proc/self/fd/" + std::to_string(dir) + "/" + name;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  close(fd);
  close(dir);
}

// A door killed between binding its console socket and moving it into place
// leaves its private folder: the node's next door removes it, and leaves
// one of a process that still runs.
TEST(OneVisit, TheConsoleSocketFolderOfAKilledDoorIsGoneAfterTheNextVisit) {
  ShopWorld world;
  std::string killed;
  ASSERT_NO_FATAL_FAILURE(KillADoorInTheShop(world, killed));
  const std::string name = ConsoleSocketName(1);
  const std::string dead = world.fixture.DoorDir + "/." + name + "." + killed + ".Ab3xYz";
  const std::string alive = world.fixture.DoorDir + "/." + name + "." + std::to_string(getpid()) + ".Qw9rTy";
  for (const std::string& folder : {dead, alive}) {
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
    LeaveSocketIn(folder, name);
  }
  DepositAndLeave(world);
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(alive + "/" + name));
}

// The drop file's copy is made but cannot take its name (a sticky game
// folder and VARN's own drop file, root's): the copy goes at once.
TEST(OneVisit, ADropFileCopyThatCannotBeRenamedIsRemovedAtOnce) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the drop file to another user than the door's needs root";
  ShopWorld world;
  auto door = world.DoorWithoutPrivileges();
  if (!door.Unreachable.empty()) GTEST_SKIP() << door.Unreachable;
  ASSERT_EQ(chown(world.fixture.GameDir.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(world.fixture.GameDir.c_str(), 01777), 0);
  ASSERT_EQ(chown(world.DropFile().c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(world.DropFile().c_str(), 0644), 0);
  CallerSession caller(world.fixture, 1, true, door.Prepare, door.Program);
  ASSERT_TRUE(caller.EnterShop());
  caller.process->Send("r");
  EXPECT_EQ(caller.process->WaitExit(std::chrono::seconds(30)), std::optional<int>(0));
  EXPECT_EQ(world.LastLogMessage(), "File access error #70");
  std::vector<std::string> log = world.fixture.ReadLines(world.ErrorLog());
  ASSERT_GE(log.size(), 2u);
  EXPECT_NE(log[log.size() - 2].find("rewriting the drop file: renaming "), std::string::npos) << log[log.size() - 2];
  world.ExpectDropFileAsBefore();
  EXPECT_EQ(testkit::TemporaryDropFiles(world.fixture.GameDir, 1), std::vector<std::string>{});
}

TEST(OneVisit, ANewCallerWhoHangsUpThreeTimesIsCountedOnce) {
  ShopWorld world;
  const std::string entry = PadText("Bob Caller", 50);
  for (int call = 0; call < 3; ++call) {
    CallerSession caller(world.fixture);
    ASSERT_TRUE(caller.Expect("Press any key to continue"));
    caller.process->HangUp();
    EXPECT_EQ(caller.WaitExit(), std::optional<int>(0));
    EXPECT_EQ(world.fixture.ReadFile(world.fixture.DoorDir + "/PAWN.AMT"), "1\r\n") << "call " << call;
    EXPECT_EQ(world.fixture.ReadFile(world.fixture.DoorDir + "/PAWN.DAT"), entry + "      ") << "call " << call;
  }
  // Still let in today, and dated once he leaves through the shop.
  CallerSession caller(world.fixture);
  ASSERT_TRUE(caller.EnterShop());
  ASSERT_TRUE(caller.LeaveShop());
  EXPECT_EQ(world.fixture.ReadFile(world.fixture.DoorDir + "/PAWN.AMT"), "1\r\n");
  EXPECT_EQ(world.fixture.ReadFile(world.fixture.DoorDir + "/PAWN.DAT"), entry + TodayStamp());
}

}  // namespace
