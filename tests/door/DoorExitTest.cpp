// The exit: what a regular end writes back, and how an error inside the
// exit still comes to an end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "DoorTestSupport.h"
#include "door/DropFileFormat.h"

namespace {
using namespace doortest;

class DoorExitTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    drop.Lines.push_back("line 15 is dropped");
    drop[1] = "1";  // the caller is record 2
    WriteDrop();
    other = DoorFixture::MakePlayer("Eve", "Eve Other");
    WritePlayers({other, DoorFixture::MakePlayer("Bob", "Bob the Caller")});
    original = PlayerBytes();
  }
  std::string Record(int number) const { return original.substr((number - 1) * 236, 236); }
  // Starts with 28 minutes, of which the sysop takes ten at a key wait (F2
  // twice): the exit writes back the 18 left, not the drop file's 28.
  void StartAndTakeTenMinutes() {
    drop[5] = "28";
    WriteDrop();
    ASSERT_FALSE(Start().has_value());
    host.console.PressF(2);
    host.console.PressF(2);
    host.console.Press("x");
    ASSERT_FALSE(Run([&] { EXPECT_EQ(door.GetKey(), KeyPress::Character('x')); }).has_value());
    ASSERT_EQ(door.TimeLeft(), 18);
  }
  PlayerRecord other;
  std::string original;
};

TEST_F(DoorExitTest, RegularExitWritesTheRecordAndTheDropFile) {
  StartAndTakeTenMinutes();
  door.Player().GoldOnHand += 100;
  door.Player().WeaponName = "Sword";
  std::optional<ExitReport> exit = Exit(WriteBack::CallerData);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Code, 0);
  EXPECT_EQ(exit->Flag, 1);

  std::string after = PlayerBytes();
  ASSERT_EQ(after.size(), 2 * 236u);
  EXPECT_EQ(after.substr(0, 236), Record(1));  // the other caller's record untouched
  PlayerRecord expected = DecodePlayerRecord(Record(2));
  expected.GoldOnHand += 100;
  expected.WeaponName = PadText("Sword", 20);
  EXPECT_EQ(after.substr(236), EncodePlayerRecord(expected));
  EXPECT_EQ(DecodePlayerRecord(after.substr(236)).GoldOnHand, 10000 + 100);

  std::vector<std::string> lines = SplitCrLf(ReadFile(DropPath()));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[3], "FAIRY NO");
  EXPECT_EQ(lines[4], "18");
  for (int line : {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14}) EXPECT_EQ(lines[line - 1], drop[line]) << line;
  EXPECT_EQ(ReadFile(DropPath()).substr(ReadFile(DropPath()).size() - 2), "\r\n");
  EXPECT_EQ(testkit::TemporaryDropFiles(gameDir), std::vector<std::string>{});

  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(root + "/game"));
  EXPECT_EQ(host.console.restores, 1);
  EXPECT_EQ(WindowBottom(door.CallerTerminal().Screen), 25);
  for (int row : {1, 24, 25}) {
    EXPECT_EQ(RowText(host.video, row), std::string(80, ' ')) << row;
    EXPECT_EQ(host.video.AttrAt(row, 1), 7) << row;
  }
  EXPECT_FALSE(std::filesystem::exists(doorDir + "/BRIMOX.ERR"));  // a regular end logs nothing
}

// The exit's order as the disk and the line see it: the record written
// before the drop file is rewritten, the record flushed after the drop file,
// and the line released only once both are on the disk and the door is back
// in the game's directory.
TEST_F(DoorExitTest, TheFilesGoInOrderAndTheLineIsReleasedAfterThem) {
  UseRemoteLine();
  StartAndTakeTenMinutes();
  door.Player().GoldOnHand += 100;
  auto recordWritten = [&] { return DecodePlayerRecord(PlayerBytes().substr(236)).GoldOnHand == 10100; };
  std::vector<std::string> events;
  host.onSync = [&](const std::string& path) {
    events.push_back(std::string(path == PlayerPath() ? "record" : "drop file") + " flushed" +
                     (recordWritten() ? ", record written" : ""));
  };
  host.line.onClose = [&] {
    events.push_back(std::string("line released") + (SplitCrLf(ReadFile(DropPath()))[4] == "18" ? ", drop file rewritten" : "") +
                     ", in " + std::filesystem::current_path().string());
  };
  ASSERT_TRUE(Exit(WriteBack::CallerData).has_value());
  EXPECT_EQ(events, (std::vector<std::string>{"drop file flushed, record written", "record flushed, record written",
                                              "line released, drop file rewritten, in " + root + "/game"}));
}

// The step the shop dates its visit by: run once the record is back, before
// the drop file is rewritten, and told whether the record changed. Bytes the
// door only normalises (a name's padding) are no change.
class AfterRecordWrittenTest : public DoorExitTest {
 protected:
  std::vector<bool> ExitAfter(const std::function<void(PlayerRecord&)>& change) {
    std::vector<bool> told;
    StartAndTakeTenMinutes();
    const std::string dropBefore = ReadFile(DropPath());
    door.AfterRecordWritten([&](bool changed) {
      told.push_back(changed);
      EXPECT_EQ(ReadFile(DropPath()), dropBefore) << "the drop file came first";
      return Visit::Stay;
    });
    if (change) change(door.Player());
    EXPECT_TRUE(Exit(WriteBack::CallerData).has_value());
    EXPECT_EQ(SplitCrLf(ReadFile(DropPath()))[4], "18");
    return told;
  }
};

TEST_F(AfterRecordWrittenTest, NothingChanged) { EXPECT_EQ(ExitAfter(nullptr), std::vector<bool>{false}); }
TEST_F(AfterRecordWrittenTest, TwoCharmMore) {
  EXPECT_EQ(ExitAfter([](PlayerRecord& bob) { bob.Charm += 2; }), std::vector<bool>{true});
}
TEST_F(AfterRecordWrittenTest, OnlyNormalised) {
  EXPECT_EQ(ExitAfter([](PlayerRecord& bob) { bob.WeaponName = TrimRight(bob.WeaponName); }), std::vector<bool>{false});
}
TEST_F(AfterRecordWrittenTest, NotRunWhenNothingIsWrittenBack) {
  auto reorder = [this](PlayerRecord& bob) {
    bob.Charm += 2;
    WriteFile(PlayerPath(), Record(2) + Record(1));
  };
  EXPECT_EQ(ExitAfter(reorder), std::vector<bool>{});
}

// The host game reordered its records, or cut the file, during the visit:
// the caller's old slot no longer holds him. Nothing is written there (nor
// past the end), the log says why, and the drop file is still rewritten.
class ChangedPlayerFileTest : public DoorExitTest {
 protected:
  void ExpectLeftAlone(const std::string& fileDuringTheVisit) {
    StartAndTakeTenMinutes();
    WriteFile(PlayerPath(), fileDuringTheVisit);
    door.Player().GoldOnHand += 100;
    ASSERT_TRUE(Exit(WriteBack::CallerData).has_value());
    EXPECT_EQ(PlayerBytes(), fileDuringTheVisit);
    EXPECT_EQ(SplitCrLf(ReadFile(DropPath()))[4], "18");
    EXPECT_EQ(FrameworkLog(), LogLine(10, 0, 1, PlayerPath() + " record 2 no longer holds Bob: the record is not written"));
  }
};

TEST_F(ChangedPlayerFileTest, RecordsReordered) { ExpectLeftAlone(Record(2) + Record(1)); }
TEST_F(ChangedPlayerFileTest, CutToOneRecord) { ExpectLeftAlone(Record(1)); }
TEST_F(ChangedPlayerFileTest, CutToNothing) { ExpectLeftAlone(""); }

// The line's own wording is not kept: it is read as a yes or no and written back in a fixed form.
TEST_F(DoorExitTest, FairyYesComesBackAsFairyYes) {
  drop[4] = "yes, the fairy";
  WriteDrop();
  ASSERT_FALSE(Start().has_value());
  ASSERT_TRUE(Exit(WriteBack::CallerData).has_value());
  EXPECT_EQ(SplitCrLf(ReadFile(DropPath()))[3], "FAIRY YES");
}

TEST_F(DoorExitTest, RemoteExitClosesThePort) {
  UseRemoteLine();
  ASSERT_FALSE(Start().has_value());
  ASSERT_TRUE(Exit(WriteBack::CallerData).has_value());
  EXPECT_TRUE(host.line.closed);
}

TEST_F(DoorExitTest, ExitWithZeroWritesNothing) {
  ASSERT_FALSE(Start().has_value());
  door.Player().GoldOnHand = 999999;
  std::string dropBefore = ReadFile(DropPath());
  std::optional<ExitReport> exit = Exit(WriteBack::Nothing);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 0);
  EXPECT_EQ(PlayerBytes(), original);
  EXPECT_EQ(ReadFile(DropPath()), dropBefore);
}

TEST_F(DoorExitTest, RunTimeErrorDuringTheVisitEndsWithoutWritingBack) {
  UseRemoteLine();
  ASSERT_FALSE(Start().has_value());
  door.Player().GoldOnHand = 999999;
  std::string dropBefore = ReadFile(DropPath());
  std::optional<ExitReport> exit = Run([&] { return door.RunStep(ProgramStep, [] { throw RuntimeError(ErrorNumber::DeviceIoError); }).Flow(); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 0);
  EXPECT_NE(host.line.sent.find("Program ERROR, please notify the SysOp ...\r\n"), std::string::npos);
  std::string log = FrameworkLog();
  EXPECT_EQ(log.substr(19), "Program error #57, Terminating...\r\n");
  EXPECT_EQ(PlayerBytes(), original);
  EXPECT_EQ(ReadFile(DropPath()), dropBefore);
}

TEST_F(DoorExitTest, ByteFieldOutOfRangeEndsWithError5AndWritesNothing) {
  ASSERT_FALSE(Start().has_value());
  door.Player().DefeatCode = 300;
  std::string dropBefore = ReadFile(DropPath());
  std::optional<ExitReport> exit = Exit(WriteBack::CallerData);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 0);
  EXPECT_EQ(FrameworkLog().substr(19), "Program error #5, Terminating...\r\n");
  EXPECT_EQ(PlayerBytes(), original);
  EXPECT_EQ(ReadFile(DropPath()), dropBefore);
}

TEST_F(DoorExitTest, AnErrorInsideTheExitIsAnnouncedOnceAndTheExitEnds) {
  ASSERT_FALSE(Start().has_value());
  std::filesystem::remove_all(gameDir);  // no record to write, no drop file, no directory to enter
  std::optional<ExitReport> exit = Exit(WriteBack::CallerData);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 0);
  EXPECT_EQ(host.console.tones.size(), 1u);
  EXPECT_EQ(FrameworkLog(), LogLine(10, 0, 1, PlayerPath() + " record 2 no longer holds Bob: the record is not written") +
                                LogLine(10, 0, 1, DropPath() + " NOT FOUND!!!, Terminating..."));
  EXPECT_EQ(host.console.restores, 1);
  EXPECT_EQ(WindowBottom(door.CallerTerminal().Screen), 25);
}

TEST_F(DoorExitTest, ALockedRecordAtTheExitIsWaitedForNotSkipped) {
  ASSERT_FALSE(Start().has_value());
  door.Player().GoldOnHand = 4321;
  DosFile holder = DosFile::Open(PlayerPath(), OpenMode::Random);
  holder.Lock(236, 236, true);
  int64_t start = host.clock.MsSinceEpochStart();
  host.onSleep = [&](FakePlatform& p) {
    if (p.clock.MsSinceEpochStart() - start >= 2000) holder.Close();
  };
  std::optional<ExitReport> exit = Exit(WriteBack::CallerData);
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 1);
  EXPECT_EQ(DecodePlayerRecord(PlayerBytes().substr(236)).GoldOnHand, 4321);
  EXPECT_EQ(host.sleptMs, 1000 + 2000);
}

// The record is written before the drop file; when the drop file's rewrite
// then fails, the exit still flushes the record to the disk.
class FlushAfterDropFileFailsTest : public DoorExitTest {
 protected:
  void ExitWithTheDropFileBroken(const std::function<void()>& breakDropFile, const std::string& logged) {
    ASSERT_FALSE(Start().has_value());
    door.Player().GoldOnHand = 4321;
    breakDropFile();
    host.synced.clear();
    std::optional<ExitReport> exit = Exit(WriteBack::CallerData);
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->Flag, 0);
    EXPECT_EQ(host.console.tones.size(), 1u);
    EXPECT_EQ(DecodePlayerRecord(PlayerBytes().substr(236)).GoldOnHand, 4321);
    EXPECT_EQ(std::count(host.synced.begin(), host.synced.end(), ResolvePath(PlayerPath())), 1);
    EXPECT_EQ(FrameworkLog().substr(19), logged + "\r\n");
  }
};

TEST_F(FlushAfterDropFileFailsTest, DropFileGone) {
  ExitWithTheDropFileBroken([&] { std::filesystem::remove(DropPath()); },
                            DropPath() + " NOT FOUND!!!, Terminating...");
}

TEST_F(FlushAfterDropFileFailsTest, DropFileCutShort) {
  ExitWithTheDropFileBroken(
      [&] {
        // The exit needs 14 lines, so with 13 it reads past the end, which is error 62 and not the
        // message for a missing file.
        drop.Lines.resize(13);
        WriteDrop();
      },
      "Program error #62, Terminating...");
}

TEST_F(DoorExitTest, DropFileWithOtherLineEndsIsRewrittenWithCrLf) {
  // The lines end in a bare line feed here. The start must accept that, and the exit writes the
  // file in its own form instead of keeping the ends it found.
  WriteFile(DropPath(), JoinLines(drop.Lines, "\n"));
  ASSERT_FALSE(Start().has_value());
  ASSERT_TRUE(Exit(WriteBack::CallerData).has_value());
  std::string text = ReadFile(DropPath());
  EXPECT_EQ(text, BuildDropFile(drop.Lines, false, 30));
}

}  // namespace
