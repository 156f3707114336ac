// One caller, one visit at a time, and a register that counts each caller
// once: the same caller started on a second node while still in the shop
// on the first is turned away without touching the record, and a new
// caller who hangs up again and again is one entry in the register.
#include <gtest/gtest.h>

#include "FileText.h"
#include "ShopWorld.h"
#include "VisitSteps.h"
#include "platform/NodeLock.h"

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
  // The node's lock went with the process; its file stays and stops nobody.
  EXPECT_TRUE(world.fixture.Exists(world.fixture.DoorDir + "/" + NodeLockName(1)));
  DepositAndLeave(world);
}

// A door killed just after it made its temporary drop file (before the
// rename) leaves it behind: the node's next visit removes it, and leaves
// another node's alone.
TEST(OneVisit, ATemporaryDropFileOfAKilledDoorIsGoneAfterTheNextVisit) {
  ShopWorld world;
  std::string killed;
  {
    CallerSession first(world.fixture);
    ASSERT_TRUE(first.EnterShop());
    killed = std::to_string(first.process->Pid());
    first.process->Signal(SIGKILL);
    first.WaitExit();
  }
  const std::string game = world.fixture.GameDir + "/";
  world.fixture.WriteFile(game + "INFO$$$$.1." + killed, "line1\r\nli");
  world.fixture.WriteFile(game + "INFO$$$$.2." + killed, "line1\r\nli");
  DepositAndLeave(world);
  EXPECT_EQ(testkit::TemporaryDropFiles(world.fixture.GameDir, 1), std::vector<std::string>{});
  EXPECT_EQ(testkit::TemporaryDropFiles(world.fixture.GameDir, 2), std::vector<std::string>{"INFO$$$$.2." + killed});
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
