// A FOSSIL node whose caller's line is its own controlling terminal, with the
// sysop's console asked for: /dev/tty is then the caller's line, and the
// console must stay off it, also where the system cannot name the device
// behind /dev/tty (qemu-user).
#include <gtest/gtest.h>

#include <cstdlib>

#include "CallerSession.h"
#include "DoorFixture.h"
#include "PtyProcess.h"
#include "platform/CursesConsole.h"

TEST(ConsoleOnTheLine, AskedForConsoleIsNotDrawnOnTheCallersLine) {
  DoorFixture f;
  f.WriteConfig(1);
  f.WritePlayers({DoorFixture::MakePlayer("Bob", "Bob Caller")});
  DropFileSetup d;
  d.PlayerName = " Bob";  // a start-up that ends after the console was set up, with a message on it
  f.WriteDropFile(d);
  PtyProcess door(PawnshopBinary(), f.Args(1), f.Root,
                  [] { setenv(CursesConsole::FossilConsoleVariable, "1", 1); });
  EXPECT_EQ(door.WaitExit(), std::optional<int>(0));
  EXPECT_NE(f.ReadFile(f.DoorDir + "/BRIMOX.ERR").find("Varn PLAYER.DAT Corrupt!!!"), std::string::npos);
  EXPECT_TRUE(OnlyTheErrorLine(door.Received())) << "the console was drawn on the caller's line: "
                                                 << ::testing::PrintToString(door.Received());
}
