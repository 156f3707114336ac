// A file held by another copy of the door: waited for once a second with
// numbered messages on row 25, at most six times.
#include <gtest/gtest.h>

#include "DoorTestSupport.h"
#include "door/PlayerFile.h"

namespace {
using namespace doortest;

// Without trailing blanks, or the zeros of a row never written.
std::string Trimmed(const VideoMemory& video, int row) {
  std::string text = RowText(video, row);
  // The length 2 keeps the zero byte in the set, since a plain literal would end before it. For a
  // blank row find_last_not_of gives npos, and npos + 1 is 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(std::string(" \0", 2)) + 1);
}

class FileRetryTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    // As the start-up reads them: the log's place, and the player file's.
    ASSERT_EQ(door.ParseCommandLine(), Visit::Stay);
    ASSERT_EQ(door.ReadConfiguration(door.Command().NodeConfigFile), Visit::Stay);
    players.Locate(PlayerPath(), setup.LockBoundMs);
    holder = DosFile::Open(PlayerPath(), OpenMode::Random);
    holder.Lock(0, 236, true);
    start = host.clock.MsSinceEpochStart();
    // What row 25 showed before each wait.
    host.onSleep = [&](FakePlatform& p) {
      rows.push_back(Trimmed(p.video, 25));
      if (releaseAfterMs >= 0 && p.clock.MsSinceEpochStart() - start >= releaseAfterMs) holder.Close();
    };
  }
  // The caller's record read with the door's steps, as start-up reads it.
  PlayerFile players{door.Steps(), host};
  DosFile holder;
  int64_t start = 0;
  int releaseAfterMs = -1;
  std::vector<std::string> rows;
};

TEST_F(FileRetryTest, RecordHeldForThreeSecondsIsReadAfterThreeMessages) {
  releaseAfterMs = 3000;
  ASSERT_FALSE(Run([&] { return players.Load(0); }).has_value());
  EXPECT_EQ(TrimRight(players.Record().PlayerName), "Bob");
  rows.push_back(Trimmed(host.video, 25));
  EXPECT_EQ(rows, (std::vector<std::string>{"", "Waiting for file access # 1 (70)",
                                            "Waiting for file access # 2 (70)",
                                            "Waiting for file access # 3 (70)"}));
  for (int column : {1, 40, 80}) EXPECT_EQ(host.video.AttrAt(25, column), 0xF0) << column;
  EXPECT_EQ(host.sleptMs, 3000);
}

TEST_F(FileRetryTest, RecordHeldForGoodEndsAfterSixMessages) {
  int16_t status = 0;
  host.line.OpenPort(1, status, 8, 0, 0, 0, true);
  std::optional<ExitReport> exit = Run([&] { return players.Load(0); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 0);
  // Seen before the next wait: messages 1 to 5; the sixth wait is followed
  // by the seventh try and the end (tone and pause).
  ASSERT_EQ(rows.size(), 8u);
  for (int n = 1; n <= 5; ++n)
    EXPECT_EQ(rows[n], "Waiting for file access # " + std::to_string(n) + " (70)") << n;
  EXPECT_EQ(host.sleptMs, 6 * 1000 + 989 + 1000);
  EXPECT_EQ(host.line.sent, "Program ERROR, please notify the SysOp ...\r\n");
  // The line before names the file and what the door was doing with it.
  EXPECT_EQ(FrameworkLog(),
            LogLine(10, 0, 6,
                    "loading the caller's record: locking " + ResolvePath(PlayerPath()) +
                        ": held by another process") +
                LogLine(10, 0, 6, "File access error #70"));
}

TEST_F(FileRetryTest, ALockOnAnotherRecordDoesNotHinder) {
  WritePlayers({DoorFixture::MakePlayer("Eve", "Eve"), DoorFixture::MakePlayer("Bob", "Bob the Caller")});
  holder = DosFile::Open(PlayerPath(), OpenMode::Random);
  holder.Lock(0, 236, true);
  ASSERT_FALSE(Run([&] { return players.Load(1); }).has_value());  // the caller is record 2
  EXPECT_EQ(TrimRight(players.Record().PlayerName), "Bob");
  EXPECT_EQ(host.sleptMs, 0);
}

TEST_F(FileRetryTest, EachOpenGetsItsOwnSixRetries) {
  releaseAfterMs = 5000;
  ASSERT_FALSE(Run([&] { return players.Load(0); }).has_value());
  holder = DosFile::Open(PlayerPath(), OpenMode::Random);
  holder.Lock(0, 236, true);
  start = host.clock.MsSinceEpochStart();
  ASSERT_FALSE(Run([&] { return players.Load(0); }).has_value());
  EXPECT_EQ(host.sleptMs, 10000);
}

TEST_F(FileRetryTest, ErrorLogHeldByAnotherNodeIsWaitedFor) {
  holder.Close();
  DosFile logHolder = DosFile::Open(doorDir + "/BRIMOX.ERR", OpenMode::Append);
  logHolder.Lock(0, 0, true);
  host.onSleep = [&](FakePlatform& p) {
    if (p.clock.MsSinceEpochStart() - start >= 2000) logHolder.Close();
  };
  std::optional<ExitReport> exit = Run([&] { return door.FatalEnd("Test message", WriteBack::Nothing); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(FrameworkLog(), LogLine(10, 0, 0, "Test message"));
}

}  // namespace
