/*
 * Runs the whole program against files on disk and checks who is let into the shop and what is
 * left behind. PAWN.AMT holds the number of records and PAWN.DAT one record per caller with the
 * day of the last visit; a caller whose record has today's date is turned away, and the date is
 * written on leaving. Each run is a new ProgramRun over the same ShopFiles, so the files alone
 * carry state from one visit to the next. Further tests lock or block these files, check when the
 * player record is flushed and end the visit early.
 */
#include <algorithm>
#include <filesystem>

#include "ShopTestRig.h"
#include "platform/DosFiles.h"

namespace {

const char kTurnedAway[] =
    " \r\n \r\n \r\n \r\nYou  follow the  path  that  usually  leads to  Tam's Pawn Shop,  but\r\n"
    "there's nothing at the end of it. You promise to come back tommorrow,\r\n"
    "and you are sure the shop will be back then.\r\n \r\n[Press any key to continue]\r\n";
// Only the first line of the intro; finding it on the screen is how the tests tell that the caller
// was let in.
const char kIntro[] = "    You follow a dirt path outside of town, knowing that it will take\r\n";

class EntryTest : public ::testing::Test {
 protected:
  // The current directory belongs to the whole process, so it is noted here and put back in the
  // destructor; otherwise a change during a run would carry over into the next test.
  EntryTest() : savedCwd_(std::filesystem::current_path()) {
    files.Write(SamplePlayer(), "Bob");
  }
  ~EntryTest() override { std::filesystem::current_path(savedCwd_); }

  // A visit at this time that enters, or is turned away, and leaves.
  std::string VisitAt(int month, int day, int hour = 10, int minute = 0, int second = 0) {
    ProgramRun v(files);
    v.host.clock.Set(2024, month, day, hour, minute, second);
    // The k ends the "Press any key" pause, after the intro or after being turned away, and the r
    // leaves from the menu. Both ways out report Flag 1.
    std::optional<ExitReport> exit = v.Run("kr");
    EXPECT_TRUE(exit && exit->Flag == 1);
    return v.Screen();
  }
  std::string Amt() const { return files.ReadFile(files.DoorDir + "/PAWN.AMT"); }
  std::string Dat() const { return files.ReadFile(files.DoorDir + "/PAWN.DAT"); }
  std::string Log() const { return files.ReadFile(files.DoorDir + "/BRIMOX.ERR"); }
  // A record is 56 characters: the name padded to 50, then month, day and year in two digits each,
  // so 5 March 2024 is 030524.
  static std::string Record(const std::string& stamp) { return PadText("Bob the Caller", 50) + stamp; }

  ShopFiles files;

 private:
  std::filesystem::path savedCwd_;
};

TEST_F(EntryTest, TheFirstVisitOnAFreshSystemIsCountedAndRecordedOnLeaving) {
  std::string screen = VisitAt(3, 5);
  EXPECT_NE(screen.find(kIntro), std::string::npos);
  EXPECT_NE(screen.find("                             Tam's Pawn Shop v1.0\r\n"), std::string::npos);
  EXPECT_NE(screen.find("                             Tam's Pawn Shop v1.0\r\n"), std::string::npos);
  EXPECT_EQ(Amt(), "1\r\n");
  EXPECT_EQ(Dat(), Record("030524"));
  EXPECT_EQ(files.SavedPlayer().CallerName, PadText("Bob the Caller", 50));
}

// Thirteen hours apart but on one date: the day decides, not the time passed. The credits still
// run, and neither register file changes.
TEST_F(EntryTest, ASecondVisitTheSameDayIsTurnedAway) {
  VisitAt(3, 5, 9);
  std::string screen = VisitAt(3, 5, 22);
  EXPECT_EQ(screen.find(kIntro), std::string::npos);
  EXPECT_NE(screen.find(kTurnedAway), std::string::npos);
  EXPECT_NE(screen.find("Pausing for five seconds"), std::string::npos);
  EXPECT_EQ(Amt(), "1\r\n");
  EXPECT_EQ(Dat(), Record("030524"));
}

// The count is taken from the length of PAWN.DAT: 112 characters / 56 = 2 records. Bob is then
// found in the second and only its date changes. Starting again from nothing would put Ann's
// record at risk.
TEST_F(EntryTest, ABrokenVisitCountIsLoggedAndNeverAFreshStart) {
  files.WriteFile(files.DoorDir + "/PAWN.AMT", "-1\r\n");
  files.WriteFile(files.DoorDir + "/PAWN.DAT", PadText("Ann", 50) + "030424" + Record("030424"));
  VisitAt(3, 5);
  EXPECT_EQ(Dat(), PadText("Ann", 50) + "030424" + Record("030524"));  // Ann kept, Bob found
  EXPECT_EQ(Amt(), "2\r\n");
  EXPECT_NE(Log().find("PAWN.AMT holds no visit count (\"-1\"): 2 records counted in PAWN.DAT instead\r\n"),
            std::string::npos)
      << Log();
}

// The new date replaces the old one in the same record, so the count stays 1.
TEST_F(EntryTest, TheNextDayTheCallerIsLetInAgain) {
  VisitAt(3, 5);
  std::string screen = VisitAt(3, 6);
  EXPECT_NE(screen.find(kIntro), std::string::npos);
  EXPECT_EQ(screen.find("there's nothing at the end of it"), std::string::npos);
  EXPECT_EQ(Dat(), Record("030624"));
  EXPECT_EQ(Amt(), "1\r\n");
}

// The two stamps differ in the year alone, so comparing just month and day would turn the caller
// away.
TEST_F(EntryTest, TheSameDayOfAnotherYearIsAnotherDay) {
  files.WriteFile(files.DoorDir + "/PAWN.AMT", "1\r\n");
  files.WriteFile(files.DoorDir + "/PAWN.DAT", Record("030523"));
  EXPECT_NE(VisitAt(3, 5).find(kIntro), std::string::npos);
  EXPECT_EQ(Dat(), Record("030524"));
}

TEST_F(EntryTest, AVisitOverMidnightStoresTheDayOfLeaving) {
  // Two seconds before midnight on the 5th. The date is taken on leaving, so the record says the
  // 6th, and another visit on the 6th would count as the same day.
  VisitAt(3, 5, 23, 59, 58);  // the intro's credits pause past midnight
  EXPECT_EQ(Dat(), Record("030624"));
}

// Ann's record has today's date and must not turn Bob away: the name has to match as well. Bob's
// stays the second record and the count stays 2.
TEST_F(EntryTest, AReturningCallerKeepsTheRecordNumber) {
  files.WriteFile(files.DoorDir + "/PAWN.AMT", "2\r\n");
  files.WriteFile(files.DoorDir + "/PAWN.DAT", PadText("Ann", 50) + "030524" + Record("030124"));
  VisitAt(3, 5);
  EXPECT_EQ(Amt(), "2\r\n");
  EXPECT_EQ(Dat(), PadText("Ann", 50) + "030524" + Record("030524"));
}

TEST_F(EntryTest, ARegisterLockedByAnotherNodeIsWaitedForAndTheVisitGoesOn) {
  files.WriteFile(files.DoorDir + "/PAWN.AMT", "0\r\n");
  // A second handle plays the other node and holds the lock until it is closed in the sleep hook
  // below.
  DosFile other = DosFile::Open(files.DoorDir + "/PAWN.AMT", OpenMode::Random);
  other.Lock(0, 0, true);
  ProgramRun v(files);
  v.host.clock.Set(2024, 3, 5, 10, 0, 0);
  int secondWaits = 0;
  int64_t sleptBefore = 0;
  std::string rowAtRelease;
  v.host.onSleep = [&](FakePlatform& p) {
    // sleptMs is a running total, so the length of this sleep is the difference from the total at
    // the previous one; only sleeps of exactly one second are counted.
    bool aSecond = p.sleptMs - sleptBefore == 1000;
    sleptBefore = p.sleptMs;
    // Start-up waits two seconds of its own; then the first retry's wait,
    // its message, and the second retry's wait.
    if (aSecond && ++secondWaits == 4 && other.IsOpen()) {
      // The row is copied before the lock is released, while the waiting message still stands
      // there; once the run goes on, it may be overwritten.
      rowAtRelease = RowText(p.video, 25);
      other.Close();
    }
  };
  std::optional<ExitReport> exit = v.Run("kr");
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->Flag, 1);
  EXPECT_NE(rowAtRelease.find("Waiting for file access # 1 (70)"), std::string::npos) << rowAtRelease;
  EXPECT_NE(v.Screen().find(kIntro), std::string::npos);
  EXPECT_EQ(Amt(), "1\r\n");
  EXPECT_EQ(Dat(), Record("030524"));
}

// The lock is not released during the run, so the retries run out. Error 70 is logged, the exit
// has Flag 0, the console is restored and PLAYER.DAT must be the same byte for byte.
TEST_F(EntryTest, ARegisterHeldForGoodEndsTheRunThroughTheDoorsExit) {
  DosFile other = DosFile::Open(files.DoorDir + "/PAWN.AMT", OpenMode::Random);
  other.Lock(0, 0, true);
  std::string playerBefore = files.ReadFile(files.GameDir + "/PLAYER.DAT");
  ProgramRun v(files);
  std::optional<ExitReport> exit = v.Run("kr");
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->Flag, 0);
  EXPECT_NE(v.Screen().find("Program ERROR, please notify the SysOp ..."), std::string::npos);
  EXPECT_NE(Log().find("File access error #70"), std::string::npos) << Log();
  EXPECT_EQ(files.ReadFile(files.GameDir + "/PLAYER.DAT"), playerBefore);
  EXPECT_GE(v.host.console.restores, 1);
}

TEST_F(EntryTest, ARegisterThatIsNoFileEndsTheRunWithALoggedError) {
  // A directory under the register's name makes opening it as a file fail, and the run must end
  // before the intro is shown.
  std::filesystem::create_directories(files.DoorDir + "/PAWN.DAT");
  ProgramRun v(files);
  std::optional<ExitReport> exit = v.Run("kr");
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->Flag, 0);
  EXPECT_NE(Log().find("error #"), std::string::npos) << Log();
  EXPECT_EQ(v.Screen().find(kIntro), std::string::npos);
}

// A host may kill the door, or lose its power, during the leaving credits'
// pause: by then the record is flushed to the disk, not only written.
TEST_F(EntryTest, TheRecordIsFlushedBeforeTheLeavingCredits) {
  ProgramRun v(files);
  v.host.clock.Set(2024, 3, 5, 10, 0, 0);
  // Stays empty until the second credits are seen and is then set once, so later flushes can't
  // change it. If those credits never came, it would still be empty and the comparison with 1
  // would fail.
  std::optional<long> flushesAtTheCredits;
  v.host.onSleep = [&](FakePlatform& p) {
    // The intro's credits pause first; the leaving credits' pause is the second.
    if (!flushesAtTheCredits && Occurrences(WithoutSequences(p.line.sent), "Pausing for five seconds") == 2)
      flushesAtTheCredits = std::count(p.synced.begin(), p.synced.end(), ResolvePath(files.PlayerPath()));
  };
  std::optional<ExitReport> exit = v.Run("kr");
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->Flag, 1);
  EXPECT_EQ(flushesAtTheCredits, 1);
}

// An end that the door meets inside the shop (the sysop's F3 at the menu)
// skips the shop's way out: no credits, no date in the register.
TEST_F(EntryTest, TheSysopsF3AtTheMenuSkipsTheShopsWayOut) {
  // A full visit the day before leaves 030424 in the register. That the date is still there at the
  // end shows that the way out was skipped.
  VisitAt(3, 4);
  ProgramRun v(files);
  v.host.clock.Set(2024, 3, 5, 10, 0, 0);
  bool pressed = false;
  v.host.onWait = [&](FakePlatform& p) {
    // The script stays empty after the k is read, so without the flag each later wait would press
    // F3 again.
    if (!pressed && p.line.script.empty()) p.console.PressF(3);
    pressed = pressed || p.line.script.empty();
  };
  std::optional<ExitReport> exit = v.Run("k");
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->Flag, 1);
  std::string screen = v.Screen();
  size_t returning = screen.find("The SysOp is Returning you to VARN!!");
  ASSERT_NE(returning, std::string::npos);
  // Searches backwards from the sysop's message, so the menu must have been on the screen before
  // F3 took effect.
  EXPECT_NE(screen.rfind("eturn to VARN", returning), std::string::npos);  // at the menu
  EXPECT_EQ(Occurrences(screen, "Pausing for five seconds"), 1u);           // the intro's only
  EXPECT_EQ(Dat(), Record("030424"));
}

TEST_F(ShopTest, TheProgramsNameAndVersionAreGivenToTheDoor) {
  WriteFiles();
  Type("kr");
  // The random draws are fixed before the run, which makes the stock predictable: Dagger in the
  // first place and Iron Armour in the last.
  Draws({0.1f, 0.2f, 0.3f, 0.4f});
  door.RunVisit([&] { return shop.Run(); });
  // The door keeps both texts at a fixed width, the name padded to 30 characters and the version
  // to 10 with a leading blank.
  EXPECT_EQ(door.Setup().DoorName, PadText("Tam's Pawn Shop", 30));
  EXPECT_EQ(door.Setup().DoorVersion, " v1.0     ");
  EXPECT_EQ(shop.State.TipGiven, 0);
  EXPECT_EQ(shop.State.Stock[0].ItemName, "Dagger");
  EXPECT_EQ(shop.State.Stock[3].ItemName, "Iron Armour");
}

}  // namespace
