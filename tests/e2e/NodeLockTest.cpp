// One door per node, whatever lies where earlier versions kept the node's
// lock file: a folder, a FIFO, a link or a root-owned 0600 file (what one
// run as root leaves) there neither turns the rule off nor locks the BBS's
// user out. The second door on the node tells its caller, logs it, writes
// nothing and ends within seconds; the first keeps its visit and its
// console socket.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "ShopWorld.h"
#include "VisitSteps.h"
#include "platform/LocalSocket.h"

namespace {

struct OldLockPath {
  const char* Name;
  // Made at the old path; an empty text when it can be, else why not.
  std::function<std::string(const std::string& path)> Make;
  bool AsAnotherUser = false;  // the doors run without privileges
};

const OldLockPath kOldLockPaths[] = {
    {"Nothing", [](const std::string&) { return std::string(); }},
    {"AFolder", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0 ? "" : "mkdir failed"; }},
    {"AFifo", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0 ? "" : "mkfifo failed"; }},
    {"ASymlink", [](const std::string& p) { return symlink("/nonexistent/lock", p.c_str()) == 0 ? "" : "symlink failed"; }},
    {"ARootOwned0600File",
     [](const std::string& p) -> std::string {
       if (geteuid() != 0) return "a root-owned file needs the test to run as root";
       int fd = open(p.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
       if (fd < 0) return "open failed";
       close(fd);
       return chown(p.c_str(), 0, 0) == 0 && chmod(p.c_str(), 0600) == 0 ? "" : "chown failed";
     },
     true},
};

void PrintTo(const OldLockPath& at, std::ostream* os) { *os << at.Name; }

class OldLockPathTest : public ::testing::TestWithParam<OldLockPath> {};

TEST_P(OldLockPathTest, TheSecondDoorOnTheNodeStopsAndTheFirstGoesOn) {
  const OldLockPath& at = GetParam();
  ShopWorld world;
  ShopWorld::DoorRun door{PawnshopBinary(), {}, {}};
  if (at.AsAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "a root-owned file needs the test to run as root";
    door = world.DoorWithoutPrivileges();
    if (!door.Unreachable.empty()) GTEST_SKIP() << door.Unreachable;
  }
  // After the files were given to the door's user: this one stays as made.
  if (std::string why = at.Make(world.fixture.DoorDir + "/pawnshop-node1.lock"); !why.empty()) GTEST_SKIP() << why;

  CallerSession first(world.fixture, 1, true, door.Prepare, door.Program);
  Progress progress(first, world.before);
  ASSERT_TRUE(EnterAndDeposit(progress)) << "the first door was locked out";
  const std::string socket = world.fixture.DoorDir + "/" + ConsoleSocketName(1);
  struct stat before {};
  ASSERT_EQ(stat(socket.c_str(), &before), 0);
  std::string drop = world.fixture.ReadFile(world.DropFile());
  std::string amount = world.fixture.ReadFile(world.fixture.DoorDir + "/PAWN.AMT");

  auto started = std::chrono::steady_clock::now();
  CallerSession second(world.fixture, 1, false, door.Prepare, door.Program);
  ASSERT_TRUE(second.Expect("Node 1 is already in use, please notify the SysOp ..."));
  EXPECT_EQ(second.WaitExit(), std::optional<int>(0));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
  EXPECT_EQ(world.LastLogMessage(), "Node 1 is already in use by another door!!!, Terminating...");
  EXPECT_EQ(world.fixture.ReadFile(world.DropFile()), drop);
  EXPECT_EQ(world.fixture.ReadFile(world.PlayerFile()), world.playerFileBefore);
  EXPECT_EQ(world.fixture.ReadFile(world.fixture.DoorDir + "/PAWN.AMT"), amount);
  struct stat after {};
  ASSERT_EQ(stat(socket.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the second door took the node's console socket";

  ASSERT_TRUE(Deposit(progress, 100));
  ASSERT_TRUE(first.LeaveShop());
  world.ExpectPlayerFile(progress.Expected);
  world.ExpectDropFileRewritten();
}

INSTANTIATE_TEST_SUITE_P(WhateverIsThere, OldLockPathTest, ::testing::ValuesIn(kOldLockPaths),
                         [](const ::testing::TestParamInfo<OldLockPath>& info) { return info.param.Name; });

}  // namespace
