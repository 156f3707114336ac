// Files removed or replaced by other programs while Bob is in the shop. The
// door still exits 0 and keeps what it can: his record goes into whatever
// player file is there by then while his slot there still holds him, other
// records of that file stay as they are, and a file it cannot write leaves a
// line in the log.
#include <gtest/gtest.h>

#include <filesystem>

#include "FileText.h"
#include "ShopWorld.h"
#include "VisitSteps.h"

namespace fs = std::filesystem;

namespace {

// Deposits 250, lets `change` happen, then leaves through the menu. Gives
// what Bob's record must hold once it is written back.
PlayerRecord VisitWithChange(ShopWorld& world, const std::function<void()>& change) {
  CallerSession caller(world.fixture);
  Progress progress(caller, world.before);
  EXPECT_TRUE(EnterAndDeposit(progress));
  change();
  // The record and the drop file are saved before the credits: a failure
  // there ends the run before them.
  caller.process->Send("r");
  EXPECT_EQ(caller.process->WaitExit(std::chrono::seconds(30)), std::optional<int>(0));
  return progress.Expected;
}

// As the host game rewrites a file: a new file renamed over the old one.
void Replace(const ShopWorld& world, const std::string& path, const std::string& bytes) {
  world.fixture.WriteFile(path + ".new", bytes);
  fs::rename(path + ".new", path);
}

TEST(FileChange, APlayerFileReplacedGetsTheRecordAndKeepsItsOtherRecords) {
  ShopWorld world;
  PlayerRecord alice = DoorFixture::MakePlayer("Alice", "Alice Other");
  alice.GoldOnHand = 77;
  PlayerRecord carol = DoorFixture::MakePlayer("Carol", "Carol Third");
  carol.Experience = 99;
  std::string replaced = EncodePlayerRecord(alice) + world.RecordBytes(2) + EncodePlayerRecord(carol);
  PlayerRecord expected = VisitWithChange(world, [&] { Replace(world, world.PlayerFile(), replaced); });
  world.playerFileBefore = replaced;
  world.ExpectPlayerFile(expected);
  world.ExpectDropFileRewritten();
}

// Bob's slot no longer holds Bob: whoever is there now keeps the record.
void ExpectNotWritten(const ShopWorld& world) {
  EXPECT_EQ(world.LastLogMessage(), world.PlayerFile() + " record 2 no longer holds Bob: the record is not written");
  world.ExpectDropFileRewritten();
}

// The host game moved Carol in front of Bob during the visit.
TEST(FileChange, APlayerFileReorderedLosesNoRecord) {
  ShopWorld world;
  std::string reordered = world.RecordBytes(1) + world.RecordBytes(3) + world.RecordBytes(2);
  VisitWithChange(world, [&] { Replace(world, world.PlayerFile(), reordered); });
  EXPECT_EQ(world.fixture.ReadFile(world.PlayerFile()), reordered);
  ExpectNotWritten(world);
}

TEST(FileChange, APlayerFileCutShortStaysSo) {
  ShopWorld world;
  std::string first = world.RecordBytes(1);
  VisitWithChange(world, [&] { Replace(world, world.PlayerFile(), first); });
  EXPECT_EQ(world.fixture.ReadFile(world.PlayerFile()), first);
  ExpectNotWritten(world);
}

TEST(FileChange, APlayerFileRemovedIsNotMadeAgain) {
  ShopWorld world;
  VisitWithChange(world, [&] { fs::remove(world.PlayerFile()); });
  EXPECT_FALSE(world.fixture.Exists(world.PlayerFile()));
  ExpectNotWritten(world);
}

TEST(FileChange, ADropFileRemovedIsNotMadeAgainAndTheLogSaysSo) {
  ShopWorld world;
  PlayerRecord expected = VisitWithChange(world, [&] { fs::remove(world.DropFile()); });
  world.ExpectPlayerFile(expected);
  EXPECT_FALSE(world.fixture.Exists(world.DropFile()));
  EXPECT_EQ(testkit::TemporaryDropFiles(world.fixture.GameDir), std::vector<std::string>{});
  EXPECT_EQ(world.LastLogMessage(), world.fixture.GameDir + "/INFO.1 NOT FOUND!!!, Terminating...");
}

TEST(FileChange, ADropFileReplacedIsRewrittenFromItsNewLines) {
  ShopWorld world;
  std::string drop = world.dropFileBefore;
  drop.replace(drop.find("line3"), 5, "written again");
  drop += "line15\r\nline16\r\n";
  PlayerRecord expected = VisitWithChange(world, [&] { Replace(world, world.DropFile(), drop); });
  world.ExpectPlayerFile(expected);
  auto lines = world.fixture.ReadLines(world.DropFile());
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[2], "written again");
  EXPECT_EQ(lines[3], "FAIRY YES");
  EXPECT_EQ(lines[13], "line14");
}

TEST(FileChange, ARegisterRemovedGetsTheVisitRecordAgain) {
  ShopWorld world;
  PlayerRecord expected = VisitWithChange(world, [&] {
    fs::remove(world.fixture.DoorDir + "/PAWN.DAT");
    fs::remove(world.fixture.DoorDir + "/PAWN.AMT");
  });
  world.ExpectPlayerFile(expected);
  EXPECT_EQ(world.RegisterRecord(1), PadText("Bob Caller", 50) + TodayStamp());
}

TEST(FileChange, AGameFolderRemovedEndsTheExitWithALogLine) {
  ShopWorld world;
  VisitWithChange(world, [&] { fs::remove_all(world.fixture.GameDir); });
  EXPECT_FALSE(world.fixture.Exists(world.fixture.GameDir));
  EXPECT_EQ(world.LastLogMessage(), "Program error #76, Terminating...");
}

TEST(FileChange, APlayerFileTurnedIntoAFolderIsRetriedThenLogged) {
  ShopWorld world;
  VisitWithChange(world, [&] {
    fs::remove(world.PlayerFile());
    fs::create_directory(world.PlayerFile());
  });
  world.ExpectDropFileAsBefore();
  EXPECT_EQ(world.LastLogMessage(), "File access error #75");
}

}  // namespace
