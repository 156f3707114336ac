// pawnshop-admin player set beside a running door: another record is mended
// under the door's record lock, the caller in the shop is refused.
#include <gtest/gtest.h>

#include "CallerSession.h"
#include "ShellCommand.h"
#include "ShopWorld.h"
#include "TmuxPanes.h"
#include "VisitSteps.h"

namespace {

ShellResult PlayerSet(const ShopWorld& world, const std::string& record, const std::string& assignment) {
  return RunShell("'" + AdminBinary() + "' player set '" + world.fixture.DoorDir + "' " + record + " " + assignment +
                  " 2>&1");
}

TEST(PlayerSetBesideADoor, MendsAnotherRecordAndRefusesTheCallerInTheShop) {
  ShopWorld world;
  CallerSession caller(world.fixture);
  Progress progress(caller, world.before);
  ASSERT_TRUE(EnterShop(progress));

  ShellResult alice = PlayerSet(world, "1", "GoldInBank=4321");
  EXPECT_EQ(alice.Exit, 0) << alice.Out;
  ShellResult bob = PlayerSet(world, std::to_string(ShopWorld::CallerRecord), "GoldInBank=4321");
  EXPECT_EQ(bob.Exit, 1) << bob.Out;
  EXPECT_NE(bob.Out.find("\"Bob Caller\" is in the shop on node 1 now; nothing written"), std::string::npos)
      << bob.Out;

  // Bob banks 250 and leaves: his record is the door's, Alice's the sysop's.
  ASSERT_TRUE(Deposit(progress, 250));
  ASSERT_TRUE(caller.LeaveShop());
  EXPECT_EQ(world.fixture.ReadPlayer(ShopWorld::CallerRecord).GoldInBank, progress.Expected.GoldInBank);
  EXPECT_EQ(world.fixture.ReadPlayer(ShopWorld::CallerRecord).GoldOnHand, progress.Expected.GoldOnHand);
  EXPECT_EQ(world.fixture.ReadPlayer(1).GoldInBank, 4321);
  EXPECT_EQ(world.RecordBytes(3), world.playerFileBefore.substr(2 * PlayerRecord::Size, PlayerRecord::Size));
}

}  // namespace
