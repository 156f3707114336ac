// The error log cannot be appended (a folder in its place, which holds for
// root too): a lost line or the host's signal at the menu after a tip still
// writes Bob's visit back, the log is given up, its line goes to the system
// log (a listener of the test's own), and the caller's line hears nothing
// of it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "ShopWorld.h"
#include "SyslogListener.h"
#include "VisitSteps.h"

namespace {

void EndAtTheMenuAfterATip(bool hangUp) {
  ShopWorld world;
  std::filesystem::create_directory(world.ErrorLog());
  SyslogListener syslog(world.fixture.Root);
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
  std::vector<std::string> logged = syslog.Received();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(" pawnshop[" + std::to_string(caller.process->Pid()) +
                           "]: node 1: Carrier Lost!!, Terminating..."),
            std::string::npos)
      << logged[0];
  EXPECT_EQ(caller.process->Received().find("Carrier Lost", seen), std::string::npos);
}

TEST(UnwritableLog, TheLineDropsAtTheMenuAfterATip) { EndAtTheMenuAfterATip(true); }

TEST(UnwritableLog, TheHostsSignalAtTheMenuAfterATip) { EndAtTheMenuAfterATip(false); }

}  // namespace
