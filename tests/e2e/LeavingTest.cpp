// The way out: Bob's record and drop file are on disk before the leaving
// credits' five-second pause, so a host that kills the door anywhere in it
// loses nothing, and a register that cannot be written costs neither.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <thread>

#include "ShopWorld.h"
#include "VisitSteps.h"

namespace {

using namespace std::chrono;

constexpr int kKillPoints = 20;

class KillDuringTheCredits : public ::testing::TestWithParam<int> {};

TEST_P(KillDuringTheCredits, FindsTheRecordAndDropFileSaved) {
  ShopWorld world;
  CallerSession caller(world.fixture);
  Progress progress(caller, world.before);
  ASSERT_TRUE(EnterAndDeposit(progress));
  caller.process->Send("r");
  ASSERT_TRUE(caller.Expect("Pausing for five seconds"));
  // Spread over the five seconds of the pause, and a little past them.
  std::this_thread::sleep_for(milliseconds(GetParam() * 5500 / kKillPoints));
  caller.process->Signal(SIGKILL);
  caller.WaitExit();
  world.ExpectPlayerFile(progress.Expected);
  world.ExpectDropFileRewritten();
  EXPECT_EQ(world.RegisterRecord(1), PadText("Bob Caller", 50) + TodayStamp());
}

INSTANTIATE_TEST_SUITE_P(AtPoint, KillDuringTheCredits, ::testing::Range(0, kKillPoints));

// A full disk at the register: a file-size limit that Bob's register
// record, the 21st, lies past, while the player file and the drop file fit.
TEST(LeavingWithAFullDisk, AtTheRegisterTheRecordAndDropFileAreSaved) {
  ShopWorld world;
  std::string register_;
  for (int n = 1; n <= 20; ++n) register_ += PadText("Caller " + std::to_string(n), 50) + "010199";
  register_ += PadText("Bob Caller", 50) + "010199";
  world.fixture.WriteFile(world.fixture.DoorDir + "/PAWN.AMT", "21\r\n");
  world.fixture.WriteFile(world.fixture.DoorDir + "/PAWN.DAT", register_);
  ASSERT_LT(world.playerFileBefore.size(), 1000u);
  CallerSession caller(world.fixture, 1, true, [] {
    struct rlimit limit {1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
  });
  Progress progress(caller, world.before);
  ASSERT_TRUE(EnterAndDeposit(progress));
  ASSERT_TRUE(caller.LeaveShop());
  world.ExpectPlayerFile(progress.Expected);
  world.ExpectDropFileRewritten();
  EXPECT_EQ(world.fixture.ReadFile(world.fixture.DoorDir + "/PAWN.DAT"), register_);
  std::string message = world.LastLogMessage();
  EXPECT_EQ(message.rfind("Visit register " + world.fixture.DoorDir + "/PAWN.DAT not written: error #61", 0), 0u)
      << message;
}

}  // namespace
