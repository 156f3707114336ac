// The disk fills up, or the game folder turns read-only, before the door's
// exit. The player file then keeps Bob's old record whole (never a half
// record), the drop file stays as the host game wrote it, the door still
// exits 0, and the error log says what happened.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "ShopWorld.h"
#include "VisitSteps.h"

namespace {

// A file-size limit stands in for a full disk: a write past it fails with
// EFBIG, the one that reaches it is cut short there.
std::function<void()> FileSizeLimit(rlim_t bytes) {
  return [bytes] {
    struct rlimit limit {bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
  };
}

// Deposits 250, lets `fault` happen, then leaves through the menu. Gives
// what Bob's record holds if it is written back.
PlayerRecord VisitThenLeave(ShopWorld& world, const std::function<void()>& prepareDoor,
                            const std::function<void()>& fault, const std::string& program = PawnshopBinary()) {
  CallerSession caller(world.fixture, 1, true, prepareDoor, program);
  Progress progress(caller, world.before);
  EXPECT_TRUE(EnterAndDeposit(progress));
  if (fault) fault();
  // The record and the drop file are saved before the credits: a failure
  // there ends the run before them.
  caller.process->Send("r");
  EXPECT_EQ(caller.process->WaitExit(std::chrono::seconds(30)), std::optional<int>(0));
  return progress.Expected;
}

TEST(DiskFull, BeforeTheCallersRecordTheRecordAndDropFileStayAsTheyWere) {
  ShopWorld world;
  // Bob's record starts at 236: nothing of it can be written.
  VisitThenLeave(world, FileSizeLimit(200), nullptr);
  EXPECT_EQ(world.fixture.ReadFile(world.PlayerFile()), world.playerFileBefore);
  world.ExpectDropFileAsBefore();
  EXPECT_EQ(world.LastLogMessage(), "Program error #61, Terminating...");
}

TEST(DiskFull, InsideTheCallersRecordNoHalfRecordIsLeft) {
  ShopWorld world;
  // The write of Bob's record (bytes 236 to 471) stops at 346, inside his
  // gold on hand (345 to 348): written as far as it goes, half the gold
  // would be new and half old.
  VisitThenLeave(world, FileSizeLimit(PlayerRecord::Size + 110), nullptr);
  EXPECT_EQ(world.fixture.ReadFile(world.PlayerFile()), world.playerFileBefore);
  world.ExpectDropFileAsBefore();
  EXPECT_EQ(world.LastLogMessage(), "Program error #61, Terminating...");
}

TEST(DiskFull, AtTheDropFileTheRecordIsSavedAndTheDropFileStays) {
  ShopWorld world;
  // A drop file with a long line: its rewrite cannot fit below the limit,
  // Bob's record can.
  std::string drop = world.dropFileBefore;
  drop.replace(drop.find("line3"), 5, std::string(800, 'z'));
  world.fixture.WriteFile(world.DropFile(), drop);
  world.dropFileBefore = drop;
  PlayerRecord saved = VisitThenLeave(world, FileSizeLimit(3 * PlayerRecord::Size), nullptr);
  world.ExpectPlayerFile(saved);
  world.ExpectDropFileAsBefore();
  EXPECT_EQ(world.LastLogMessage(), "Program error #61, Terminating...");
  // The register lies on a disk with room: the visit counts all the same.
  EXPECT_EQ(world.RegisterRecord(1), PadText("Bob Caller", 50) + TodayStamp());
}

TEST(ReadOnlyGameFolder, FilesAndFolderTheRecordAndDropFileStayAsTheyWere) {
  ShopWorld world;
  auto door = world.DoorWithoutPrivileges();
  if (!door.Unreachable.empty()) GTEST_SKIP() << door.Unreachable;
  VisitThenLeave(
      world, door.Prepare,
      [&] {
        chmod(world.PlayerFile().c_str(), 0444);
        chmod(world.DropFile().c_str(), 0444);
        chmod(world.fixture.GameDir.c_str(), 0555);
      },
      door.Program);
  EXPECT_EQ(world.fixture.ReadFile(world.PlayerFile()), world.playerFileBefore);
  world.ExpectDropFileAsBefore();
  EXPECT_EQ(world.LastLogMessage(), "File access error #70");
}

TEST(ReadOnlyGameFolder, FolderOnlyTheRecordIsSavedAndTheDropFileStays) {
  ShopWorld world;
  auto door = world.DoorWithoutPrivileges();
  if (!door.Unreachable.empty()) GTEST_SKIP() << door.Unreachable;
  PlayerRecord saved = VisitThenLeave(
      world, door.Prepare, [&] { chmod(world.fixture.GameDir.c_str(), 0555); }, door.Program);
  world.ExpectPlayerFile(saved);
  world.ExpectDropFileAsBefore();
  EXPECT_EQ(world.LastLogMessage(), "File access error #70");
  EXPECT_EQ(world.RegisterRecord(1), PadText("Bob Caller", 50) + TodayStamp());
}

}  // namespace
