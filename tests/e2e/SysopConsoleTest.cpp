// A FOSSIL node whose controlling terminal is not the caller's line, as
// when a BBS runs in the foreground of the sysop's terminal: the door draws
// nothing there unless the sysop asks for its console. A serial device's
// node started from the sysop's terminal draws there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "CallerSession.h"
#include "PtySpawn.h"
#include "ShopWorld.h"
#include "platform/CursesConsole.h"
#include "platform/SerialKit.h"

namespace {

using namespace std::chrono;

// The sysop's terminal: a pty whose output is read all along, so that a
// console drawing there never waits for a reader.
class SysopTerminal {
 public:
  SysopTerminal() {
    winsize size{25, 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
    for (int fd : {master, slave}) fcntl(fd, F_SETFD, FD_CLOEXEC);
    reader_ = std::thread([this] { Read(); });
  }
  ~SysopTerminal() {
    Stop();
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  void Stop() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
  }
  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  bool WaitFor(const std::string& text, milliseconds timeout) {
    for (auto end = steady_clock::now() + timeout; steady_clock::now() < end;) {
      if (Received().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  }

  int master = -1, slave = -1;

 private:
  void Read() {
    char buf[4096];
    while (!stop_) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN)) continue;
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buf, static_cast<size_t>(n));
    }
  }
  std::atomic<bool> stop_{false};
  std::thread reader_;
  std::mutex mutex_;
  std::string received_;
};

// The door on a pty of its own as the caller's line, in a session whose
// controlling terminal is the sysop's.
std::unique_ptr<PtyProcess> DoorBesideSysop(const DoorFixture& fixture, const SysopTerminal& sysop,
                                            bool askForConsole) {
  int master = -1, slave = -1;
  winsize size{25, 80, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return nullptr;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  pid_t pid = ForkOnLine(slave, sysop.slave, [&] {
    if (askForConsole) setenv(CursesConsole::FossilConsoleVariable, "1", 1);
    else unsetenv(CursesConsole::FossilConsoleVariable);
    ExecProgram(PawnshopBinary(), fixture.Args(1), fixture.Root);
  });
  close(slave);
  return std::make_unique<PtyProcess>(pid, master);
}

// The door started from the sysop's terminal (its standard input, output
// and controlling terminal), driving the serial device that
// PAWNSHOP_SERIAL_DEVICE names: a pty stands in for the device, its master
// end for the caller's modem.
std::unique_ptr<PtyProcess> DoorOnSerialDevice(const DoorFixture& fixture, const SysopTerminal& sysop) {
  int master = -1, slave = -1;
  char device[128];
  winsize size{25, 80, 0, 0};
  if (openpty(&master, &slave, device, nullptr, &size) != 0) return nullptr;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  pid_t pid = ForkOnLine(sysop.slave, sysop.slave, [&] {
    setenv(SerialKit::SerialDeviceVariable, device, 1);
    ExecProgram(PawnshopBinary(), fixture.Args(1), fixture.Root);
  });
  // Held open until the door has the device: a pty's slave closed by all
  // hangs up its master.
  auto door = std::make_unique<PtyProcess>(pid, master);
  door->WaitFor("\x1b[6n", seconds(10));
  close(slave);
  return door;
}

class FossilNodeConsole : public testing::TestWithParam<bool> {};

}  // namespace

TEST_P(FossilNodeConsole, DrawsOnTheSysopsTerminalOnlyWhenAsked) {
  const bool asked = GetParam();
  ShopWorld world;
  SysopTerminal sysop;
  ASSERT_GE(sysop.slave, 0);
  auto door = DoorBesideSysop(world.fixture, sysop, asked);
  ASSERT_TRUE(door);
  CallerSession caller(std::move(door));
  ASSERT_TRUE(caller.EnterShop());
  if (asked) {
    // The status line, with the caller's name, on the sysop's terminal.
    EXPECT_TRUE(sysop.WaitFor("Bob Caller", seconds(10))) << testing::PrintToString(sysop.Received());
  }
  ASSERT_TRUE(caller.LeaveShop());
  sysop.Stop();
  if (!asked) {
    EXPECT_EQ(sysop.Received(), "");
  }
  EXPECT_EQ(caller.process->Received().find("Bob Caller"), std::string::npos)
      << "the status line reached the caller";
}

INSTANTIATE_TEST_SUITE_P(Option, FossilNodeConsole, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Asked") : std::string("ByDefault");
                         });

// The console on the sysop's terminal, the caller's screens on the device
// alone, and the sysop's F3 typed there ends the visit with the record
// saved (nothing of it echoed as text).
TEST(SerialNodeConsole, DrawsOnTheSysopsTerminalAndTakesItsKeys) {
  ShopWorld world;
  world.UseSerialDevice();
  SysopTerminal sysop;
  ASSERT_GE(sysop.slave, 0);
  auto door = DoorOnSerialDevice(world.fixture, sysop);
  ASSERT_TRUE(door);
  door->Send("\x1b[1;1R");  // the probe was seen above
  CallerSession caller(std::move(door), false);
  ASSERT_TRUE(caller.EnterShop());
  EXPECT_TRUE(sysop.WaitFor("Bob Caller", seconds(10))) << testing::PrintToString(sysop.Received());
  EXPECT_TRUE(sysop.WaitFor("eturn to VARN", seconds(10)));
  ASSERT_EQ(write(sysop.master, "\x1bOR", 3), 3);  // F3
  EXPECT_TRUE(caller.Expect("The SysOp is Returning you to VARN!!"));
  EXPECT_EQ(caller.WaitExit(), std::optional<int>(0));
  sysop.Stop();
  EXPECT_EQ(sysop.Received().find("^["), std::string::npos) << "the sysop's F3 was echoed";
  EXPECT_EQ(caller.process->Received().find("Bob Caller"), std::string::npos)
      << "the status line reached the caller";
  world.ExpectPlayerFile(world.before);
}
