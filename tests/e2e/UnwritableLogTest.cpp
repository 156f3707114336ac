// The error log cannot be appended (a folder in its place, which holds for
// root too): a lost line or the host's signal at the menu after a tip still
// writes Bob's visit back, the log is given up, and the caller's line hears
// nothing of it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "ShopWorld.h"
#include "VisitSteps.h"

namespace {

void EndAtTheMenuAfterATip(bool hangUp) {
  ShopWorld world;
  std::filesystem::create_directory(world.ErrorLog());
  CallerSession caller(world.fixture);
  Progress progress(caller, world.before);
  ASSERT_TRUE(EnterShop(progress) && TellTip(progress));
  size_t seen = caller.process->Received().size();
  if (hangUp)
    caller.process->HangUp();
  else
    caller.process->Signal(SIGTERM);
  // Six waits for the log, then the usual pauses.
  EXPECT_EQ(caller.process->WaitExit(std::chrono::seconds(30)), std::optional<int>(0));
  world.ExpectPlayerFile(progress.Expected);
  world.ExpectDropFileRewritten();
  EXPECT_TRUE(std::filesystem::is_directory(world.ErrorLog()));
  EXPECT_EQ(caller.process->Received().find("Program ERROR", seen), std::string::npos);
}

TEST(UnwritableLog, TheLineDropsAtTheMenuAfterATip) { EndAtTheMenuAfterATip(true); }

TEST(UnwritableLog, TheHostsSignalAtTheMenuAfterATip) { EndAtTheMenuAfterATip(false); }

}  // namespace
