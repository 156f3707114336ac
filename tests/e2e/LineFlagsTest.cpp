// The caller's line is the BBS's open file, shared with the door: killed
// in the middle of a visit, the door leaves that file's flags as they were
// (a non-blocking line would break the BBS's own reads after the door).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include "CallerSession.h"
#include "PtySpawn.h"
#include "ShopWorld.h"

namespace {

TEST(LineFlags, AreTheBbssOwnAfterTheDoorIsKilled) {
  ShopWorld world;
  int master = -1, slave = -1;
  winsize size{25, 80, 0, 0};
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  const int flagsBefore = fcntl(slave, F_GETFL);
  pid_t pid = ForkOnLine(slave, -1, [&] { ExecProgram(PawnshopBinary(), world.fixture.Args(1), world.fixture.Root); });
  // The test keeps its own descriptor of the same open file, as the BBS does.
  CallerSession caller(std::make_unique<PtyProcess>(pid, master));
  ASSERT_TRUE(caller.EnterShop());
  EXPECT_EQ(fcntl(slave, F_GETFL), flagsBefore) << "changed during the visit";
  caller.process->Signal(SIGKILL);
  caller.WaitExit();
  EXPECT_EQ(fcntl(slave, F_GETFL), flagsBefore);
  EXPECT_EQ(fcntl(slave, F_GETFL) & O_NONBLOCK, 0);
  close(slave);
}

}  // namespace
