#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>

#include "PtyPair.h"
#include "ReadyChild.h"
#include "TempDir.h"
#include "platform/LocalSocket.h"
#include "platform/LinuxPlatform.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

int64_t MsSince(SteadyClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
}

// Runs `wait` in a child process that SIGTERM interrupts; the child's exit
// status says whether the wait ended early and the flag was up.
int StatusOfWaitEndedBySignal(void (*wait)(LinuxPlatform&)) {
  // The child writes one byte once its platform exists. Without this handshake SIGTERM could
  // arrive before the platform is set up and simply kill the child.
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    PtyPair pty;
    LinuxPlatform platform(nullptr, pty.slave, pty.slave);
    bool before = platform.TerminationRequested();
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(3);
    auto start = SteadyClock::now();
    wait(platform);
    // Half of the 30000 ms the callers ask for, so a wait that ran its full time cannot pass as
    // interrupted.
    bool early = MsSince(start) < 15000;
    _exit(!before && platform.TerminationRequested() && early ? 0 : 1);
  }
  char byte;
  if (read(ready[0], &byte, 1) != 1) return -1;
  usleep(50 * 1000);  // let the child reach its wait
  kill(child, SIGTERM);
  int status = -1;
  // Polls for at most 400 times 50 ms, about 20 seconds, so a child that ignores the signal cannot
  // block the test. In that case status keeps its -1, which WIFEXITED does not take for an exit,
  // and the child is killed and reaped below.
  for (int i = 0; i < 400 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(50 * 1000);
  if (!WIFEXITED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }
  close(ready[0]);
  close(ready[1]);
  return WEXITSTATUS(status);
}

}  // namespace

TEST(LinuxPlatformSignalTest, TerminationSignalWakesWaitForInput) {
  EXPECT_EQ(StatusOfWaitEndedBySignal([](LinuxPlatform& p) { p.WaitForInput(30000); }), 0);
}

TEST(LinuxPlatformSignalTest, TerminationSignalEndsSleepEarly) {
  EXPECT_EQ(StatusOfWaitEndedBySignal([](LinuxPlatform& p) { p.Sleep(30000); }), 0);
}

TEST(LinuxPlatformSignalTest, WritingToAClosedPipeDoesNotEndTheProcess) {
  PtyPair pty;
  // Constructed for its effect on the process: by default SIGPIPE would end the test program at
  // the write below, instead of letting it fail with EPIPE.
  LinuxPlatform platform(nullptr, pty.slave, pty.slave);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  EXPECT_EQ(write(fds[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(fds[1]);
}

class LinuxPlatformTest : public testing::Test {
 protected:
  void SetUp() override {
    int16_t status = 0;
    // The port has to be open before the tests use the line; ASSERT in SetUp keeps a test body
    // from running without it.
    platform.GetLine().OpenPort(1, status, 8, 0, 0, 0, true);
    ASSERT_EQ(status, SerialKit::FossilReady);
  }
  PtyPair pty;
  LinuxPlatform platform{nullptr, pty.slave, pty.slave};
};

TEST_F(LinuxPlatformTest, WaitsFlushTheLineFirst) {
  platform.GetLine().WriteText("prompt> ");
  // Written text is held back until something flushes it. Both waits below use a time of 0, so the
  // flush must happen even when there is nothing to wait for.
  EXPECT_FALSE(pty.MasterReadable());
  platform.WaitForInput(0);
  EXPECT_EQ(pty.ReadMaster(8), "prompt> ");
  platform.GetLine().WriteText("more");
  platform.Sleep(0);
  EXPECT_EQ(pty.ReadMaster(4), "more");
}

TEST_F(LinuxPlatformTest, WaitForInputReturnsWhenTheCallerTypes) {
  pty.WriteMaster("k");
  auto start = SteadyClock::now();
  InputReady ready = platform.WaitForInput(20000);
  EXPECT_LT(MsSince(start), 10000);
  EXPECT_TRUE(ready.Line);
  EXPECT_FALSE(ready.Keyboard);
  EXPECT_EQ(platform.GetLine().CharWaiting(), 1);
  EXPECT_EQ(platform.GetLine().ReadChar(), 'k');
}

// A caller gone wakes the wait at once, and says to look at the line.
TEST_F(LinuxPlatformTest, AHangUpWakesTheWaitForTheLine) {
  pty.CloseMaster();
  auto start = SteadyClock::now();
  InputReady ready = platform.WaitForInput(20000);
  EXPECT_LT(MsSince(start), 10000);
  EXPECT_TRUE(ready.Line);
  EXPECT_EQ(platform.GetLine().CharWaiting(), 0);
  EXPECT_EQ(platform.GetLine().ReadFd(), -1);  // found lost by that look
}

// A long wait still lets a console client that asks nothing go in its time.
TEST_F(LinuxPlatformTest, ALongWaitLetsASilentClientGoInItsTime) {
  TempDir dir;
  platform.ShareConsole(dir.path.string(), 1);
  ASSERT_TRUE(platform.Share().IsOpen());
  int silent = ConnectInFolder(dir.path.string(), ConsoleSocketName(1));
  ASSERT_GE(silent, 0);
  auto start = SteadyClock::now();
  for (int i = 0; i < 3 && (i == 0 || platform.Share().Clients() > 0); ++i) platform.WaitForInput(60000);
  EXPECT_EQ(platform.Share().Clients(), 0);
  EXPECT_LT(MsSince(start), 30000);
  close(silent);
}

TEST_F(LinuxPlatformTest, IdleWaitsLastTheirTime) {
  auto start = SteadyClock::now();
  InputReady ready = platform.WaitForInput(60);
  EXPECT_GE(MsSince(start), 55);
  EXPECT_FALSE(ready.Line || ready.Keyboard);  // nothing to look at
  start = SteadyClock::now();
  platform.Sleep(60);
  EXPECT_GE(MsSince(start), 55);
}

// Keys typed after a key was read and before a wait or a sleep are still
// type-ahead for the drain after it.
TEST_F(LinuxPlatformTest, WaitsAndSleepsLetTheDrainSeeTheTypeAheadAfterThem) {
  Line& line = platform.GetLine();
  // The unary plus turns both lambdas into plain function pointers of one type, which the braced
  // list needs.
  for (auto wait : {+[](LinuxPlatform& p) { p.Sleep(0); }, +[](LinuxPlatform& p) { p.WaitForInput(0); }}) {
    pty.WriteMaster("k");
    platform.WaitForInput(2000);
    ASSERT_EQ(line.CharWaiting(), 1);
    EXPECT_EQ(line.ReadChar(), 'k');
    pty.WriteMaster("ta");
    pollfd p{line.ReadFd(), POLLIN, 0};
    // Makes sure that the bytes have arrived without reading them, so the wait under test really
    // runs with type-ahead present.
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    wait(platform);
    EXPECT_EQ(line.TakeWaiting(100), "ta");
  }
}

TEST_F(LinuxPlatformTest, RestoreTerminalsClosesTheLineAndGivesItsModeBack) {
  termios raw{};
  tcgetattr(pty.slave, &raw);
  // Canonical mode being off shows that opening the port changed the terminal; without this check
  // the comparison after the restore would prove nothing.
  EXPECT_EQ(raw.c_lflag & ICANON, 0u);
  platform.RestoreTerminals();
  termios after{};
  tcgetattr(pty.slave, &after);
  EXPECT_NE(after.c_lflag & ICANON, 0u);
  EXPECT_FALSE(platform.GetLine().IsOpen());
}

TEST(LinuxPlatformExitTest, ExitRestoresTheLinesTerminalMode) {
  PtyPair pty;
  pid_t child = fork();
  if (child == 0) {
    LinuxPlatform inChild(nullptr, pty.slave, pty.slave);
    int16_t status = 0;
    inChild.GetLine().OpenPort(1, status, 8, 0, 0, 0, true);
    termios raw{};
    tcgetattr(pty.slave, &raw);
    if (status != SerialKit::FossilReady || (raw.c_lflag & ICANON)) _exit(1);
    exit(0);  // no destructor runs; the exit handler must restore
  }
  int status = -1;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  termios after{};
  tcgetattr(pty.slave, &after);
  EXPECT_NE(after.c_lflag & ICANON, 0u);
  // The descriptor's status flags are shared between parent and child after fork, so a
  // non-blocking flag left behind by the child would be visible here.
  EXPECT_EQ(fcntl(pty.slave, F_GETFL) & O_NONBLOCK, 0);
}

// A fatal signal sent by another process (or raised by the program) must
// give the line its mode back and still end the process; nothing re-runs a
// faulting instruction for it.
TEST(LinuxPlatformExitTest, FatalSignalFromOutsideRestoresTheLineAndEndsTheProcess) {
  // Includes signals that are not faults, such as SIGUSR1 and SIGALRM, whose default action also
  // ends a process.
  for (int sig : {SIGSEGV, SIGABRT, SIGQUIT, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(strsignal(sig));
    PtyPair pty;
    pid_t child = ForkReadyChild([&](int readyFd) {
      LinuxPlatform inChild(nullptr, pty.slave, pty.slave);
      int16_t status = 0;
      inChild.GetLine().OpenPort(1, status, 8, 0, 0, 0, true);
      if (status != SerialKit::FossilReady) _exit(1);
      SayReady(readyFd);
      inChild.Sleep(1000);  // returning from here is carrying on after the signal
    });
    ASSERT_GT(child, 0);
    termios raw{};
    tcgetattr(pty.slave, &raw);
    // The child reports ready only after opening the port, so the parent is sure to see the
    // changed mode before it sends the signal.
    EXPECT_EQ(raw.c_lflag & ICANON, 0u);
    kill(child, sig);
    int status = -1;
    waitpid(child, &status, 0);
    // Rejects only a normal exit with status 2; death by the signal or another exit status passes.
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    termios after{};
    tcgetattr(pty.slave, &after);
    EXPECT_NE(after.c_lflag & ICANON, 0u);
  }
}
