// A local visit on a sysop's terminal of a size curses cannot hold: 32768
// rows at the start, then 40000 x 40000 while the caller is at the menu.
// The console is drawn, the visit goes on, and it is saved as any other.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "ShopWorld.h"
#include "VisitSteps.h"

namespace {

TEST(ConsoleSize, AHugeTerminalAndAResizeToAHugerOneKeepTheVisit) {
  ShopWorld world;
  world.UseLocalMode();

  PtyProcess door(PawnshopBinary(), world.fixture.Args(1), world.fixture.Root, [] {
    winsize huge{32768, 80, 0, 0};
    if (ioctl(0, TIOCSWINSZ, &huge) != 0) _exit(124);
  });
  ASSERT_TRUE(door.WaitFor("Press any key to continue")) << "no console drawn";
  door.Send(" ");
  ASSERT_TRUE(door.WaitFor("Pausing for five seconds"));
  ASSERT_TRUE(door.WaitFor("eturn to VARN"));
  // The terminal grows while the menu waits: the kernel sends SIGWINCH.
  winsize huger{40000, 40000, 0, 0};
  ASSERT_EQ(ioctl(door.MasterFd(), TIOCSWINSZ, &huger), 0);
  door.ReadFor(std::chrono::milliseconds(500));
  door.Send("r");
  EXPECT_EQ(door.WaitExit(std::chrono::seconds(30)), std::optional<int>(0));
  world.ExpectPlayerFile(world.before);
  world.ExpectDropFileRewritten();
  EXPECT_EQ(world.RegisterRecord(1), PadText("Bob Caller", 50) + TodayStamp());
}

}  // namespace
