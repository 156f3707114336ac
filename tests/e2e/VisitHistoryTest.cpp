// The visit history as the real program writes it and pawnshop-admin shows
// it: a visit that leaves, then one whose line drops.
#include <gtest/gtest.h>

#include "CallerSession.h"
#include "ShellCommand.h"
#include "ShopWorld.h"
#include "TmuxPanes.h"
#include "VisitSteps.h"

namespace {

std::string History(const ShopWorld& world, const std::string& options) {
  ShellResult r = RunShell("'" + AdminBinary() + "' history '" + world.fixture.DoorDir + "' " + options);
  EXPECT_EQ(r.Exit, 0) << r.Out;
  return r.Out;
}

TEST(VisitHistory, EachVisitLeavesALineThatTheSysopReads) {
  ShopWorld world;
  {
    CallerSession caller(world.fixture);
    Progress progress(caller, world.before);
    ASSERT_TRUE(EnterAndDeposit(progress));
    ASSERT_TRUE(caller.LeaveShop());
  }
  const std::string bank = "bank " + std::to_string(world.before.GoldInBank) + "->" +
                           std::to_string(world.before.GoldInBank + 250);
  std::string shown = History(world, "--caller 'bob caller'");
  EXPECT_NE(shown.find("  node 1  Bob Caller  left  gold "), std::string::npos) << shown;
  EXPECT_NE(shown.find(bank), std::string::npos) << shown;

  // The same day again: turned away, and the line drops at that screen.
  {
    CallerSession caller(world.fixture);
    ASSERT_TRUE(caller.Expect("nothing at the end of it"));
    caller.process->HangUp();
    EXPECT_EQ(caller.WaitExit(), std::optional<int>(0));
  }
  shown = History(world, "");
  ASSERT_EQ(std::count(shown.begin(), shown.end(), '\n'), 2) << shown;
  EXPECT_NE(shown.find("Bob Caller  lost line  "), std::string::npos) << shown;
  EXPECT_NE(shown.find("turned away: came in today already"), std::string::npos) << shown;
  EXPECT_EQ(History(world, "--caller Alice"), "no visit in the history of " + world.fixture.DoorDir + " matches\n");
  EXPECT_EQ(History(world, "--since 2999-01-01"),
            "no visit in the history of " + world.fixture.DoorDir + " matches\n");
}

}  // namespace
