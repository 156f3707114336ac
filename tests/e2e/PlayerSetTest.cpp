// pawnshop-admin player set beside a running door: another record is mended
// under the door's record lock, the caller in the shop is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "CallerSession.h"
#include "ShopWorld.h"
#include "TmuxPanes.h"
#include "VisitSteps.h"

namespace {

struct Outcome {
  int Exit = -1;
  std::string Said;  // standard output and error
};

Outcome PlayerSet(const ShopWorld& world, const std::string& record, const std::string& assignment) {
  std::string command = "'" + AdminBinary() + "' player set '" + world.fixture.DoorDir + "' " + record + " " +
                        assignment + " 2>&1";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.Said.append(buffer, n);
  int status = pclose(pipe);
  outcome.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

TEST(PlayerSetBesideADoor, MendsAnotherRecordAndRefusesTheCallerInTheShop) {
  ShopWorld world;
  CallerSession caller(world.fixture);
  Progress progress(caller, world.before);
  ASSERT_TRUE(EnterShop(progress));

  Outcome alice = PlayerSet(world, "1", "GoldInBank=4321");
  EXPECT_EQ(alice.Exit, 0) << alice.Said;
  Outcome bob = PlayerSet(world, std::to_string(ShopWorld::CallerRecord), "GoldInBank=4321");
  EXPECT_EQ(bob.Exit, 1) << bob.Said;
  EXPECT_NE(bob.Said.find("\"Bob Caller\" is in the shop on node 1 now; nothing written"), std::string::npos)
      << bob.Said;

  // Bob banks 250 and leaves: his record is the door's, Alice's the sysop's.
  ASSERT_TRUE(Deposit(progress, 250));
  ASSERT_TRUE(caller.LeaveShop());
  EXPECT_EQ(world.fixture.ReadPlayer(ShopWorld::CallerRecord).GoldInBank, progress.Expected.GoldInBank);
  EXPECT_EQ(world.fixture.ReadPlayer(ShopWorld::CallerRecord).GoldOnHand, progress.Expected.GoldOnHand);
  EXPECT_EQ(world.fixture.ReadPlayer(1).GoldInBank, 4321);
  EXPECT_EQ(world.RecordBytes(3), world.playerFileBefore.substr(2 * PlayerRecord::Size, PlayerRecord::Size));
}

}  // namespace
