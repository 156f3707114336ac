#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PtyPair.h"
#include "platform/SameTerminal.h"

namespace {

// Runs the checks in a child whose controlling terminal is `own`; the exit
// code has one bit for each check that failed.
int InSessionOn(const PtyPair& own, const PtyPair& other) {
  pid_t child = fork();
  if (child == 0) {
    setsid();
    if (ioctl(own.slave, TIOCSCTTY, 0) != 0) _exit(64);
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
    if (tty < 0) _exit(65);
    int failed = 0;
    if (!BothControllingTerminal(tty, own.slave)) failed |= 1;
    if (BothControllingTerminal(tty, other.slave)) failed |= 2;
    if (!SameTerminal(tty, own.slave)) failed |= 4;
    if (SameTerminal(tty, other.slave)) failed |= 8;
    _exit(failed);
  }
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace

// /dev/tty is the caller's line when the line is the session's terminal,
// whether or not the system can name the device behind /dev/tty.
TEST(SameTerminalTest, DevTtyIsTheSessionsTerminalAndNoOther) {
  PtyPair own, other;
  ASSERT_GE(own.slave, 0);
  ASSERT_GE(other.slave, 0);
  EXPECT_EQ(InSessionOn(own, other), 0);
}

TEST(SameTerminalTest, TwoPtysOrAFileAreNotOneTerminal) {
  PtyPair a, b;
  EXPECT_TRUE(SameTerminal(a.slave, a.slave));
  EXPECT_FALSE(SameTerminal(a.slave, b.slave));
  int null = open("/dev/null", O_RDWR);
  EXPECT_FALSE(SameTerminal(a.slave, null));
  EXPECT_FALSE(BothControllingTerminal(a.slave, a.slave));  // not this process's terminal
  close(null);
}
