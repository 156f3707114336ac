/*
 * Checks how callers are numbered, dated and kept apart through two files: PAWN.AMT holds the
 * count as a line of text, PAWN.DAT holds records of 56 bytes. A visit takes two steps.
 * FindOrAddVisitor finds the name or adds it with a blank date, and WriteVisitRecord stores the
 * day's stamp when the caller leaves, so a caller cut off in between is let in again. The lookup
 * result also carries a claim, and while that is open a second lookup of the same name is turned
 * away.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "ShopFiles.h"
#include "door/PlayerRecord.h"
#include "platform/DosFiles.h"
#include "shop/VisitRegister.h"

namespace {

// Gives each test its own ShopFiles folder. Amt and Dat read the files afresh at each call, so
// they show what is on disk at that moment.
class VisitRegisterTest : public ::testing::Test {
 protected:
  std::string Dir() const { return dir.DoorDir; }
  std::string Amt() const { return dir.ReadFile(dir.DoorDir + "/PAWN.AMT"); }
  std::string Dat() const { return dir.ReadFile(dir.DoorDir + "/PAWN.DAT"); }
  // Builds the stored form: the name padded to 50 characters, then a stamp of 6, 56 bytes in all.
  // Record n therefore starts at byte (n - 1) * 56.
  static std::string Record(const std::string& name, const std::string& stamp) {
    return PadText(name, 50) + stamp;
  }
  ShopFiles dir;
};

TEST(TodayStamp, MonthDayAndTwoDigitYear) {
  LocalTime t;
  // Month and day are filled to two digits and the year keeps its last two, so 2000 ends the stamp
  // with "00".
  t.Year = 2024, t.Month = 3, t.Day = 5;
  EXPECT_EQ(TodayStamp(t), "030524");
  t.Year = 2000, t.Month = 12, t.Day = 31;
  EXPECT_EQ(TodayStamp(t), "123100");
}

TEST(VisitRegisterPaths, BackslashBetweenDirectoryAndName) {
  EXPECT_EQ(VisitCountPath("C:\\DOORS\\SHOP"), "C:\\DOORS\\SHOP\\PAWN.AMT");
  // An empty directory still gets the separator, which gives a path from the root.
  EXPECT_EQ(VisitRecordsPath(""), "\\PAWN.DAT");
}

TEST_F(VisitRegisterTest, FirstCallerOnAFreshSystem) {
  VisitLookup found = FindOrAddVisitor(Dir(), "Bob", "030524");
  EXPECT_EQ(found.VisitCount, 1);
  EXPECT_EQ(found.RecordNumber, 1);
  // A new caller gets an empty date here, although the record on disk holds six blanks.
  EXPECT_EQ(found.StoredDate, "");
  EXPECT_EQ(Amt(), "1\r\n");
  EXPECT_EQ(Dat(), Record("Bob", "      "));  // the date is written when the caller leaves

  WriteVisitRecord(Dir(), 1, "Bob", "030524");
  EXPECT_EQ(Dat(), Record("Bob", "030524"));
  EXPECT_EQ(Dat().size(), 56u);
}

TEST_F(VisitRegisterTest, NewCallersAreAppendedAndReturningOnesFound) {
  dir.WriteFile(dir.DoorDir + "/PAWN.AMT", "2\r\n");
  dir.WriteFile(dir.DoorDir + "/PAWN.DAT", Record("Ann", "030424") + Record("Bob", "030524"));

  // The name may come padded to the stored width or bare, as with Cid below; both are compared in
  // the padded form.
  VisitLookup bob = FindOrAddVisitor(Dir(), PadText("Bob", 50), "030624");
  EXPECT_EQ(bob.RecordNumber, 2);
  EXPECT_EQ(bob.StoredDate, "030524");
  // A returning caller leaves the count as it was.
  EXPECT_EQ(Amt(), "2\r\n");

  VisitLookup cid = FindOrAddVisitor(Dir(), "Cid", "030624");
  // The new number is the count plus one, 2 + 1 = 3, and the count file is rewritten to match.
  EXPECT_EQ(cid.RecordNumber, 3);
  EXPECT_EQ(cid.VisitCount, 3);
  EXPECT_EQ(Amt(), "3\r\n");
  WriteVisitRecord(Dir(), 3, "Cid", "030624");
  EXPECT_EQ(Dat(), Record("Ann", "030424") + Record("Bob", "030524") + Record("Cid", "030624"));
}

TEST_F(VisitRegisterTest, NamesMatchExactlyAndOnlyTheFirstCounts) {
  dir.WriteFile(dir.DoorDir + "/PAWN.AMT", "3\r\n");
  dir.WriteFile(dir.DoorDir + "/PAWN.DAT",
                Record("bob", "010124") + Record("Bob", "020224") + Record("Bob", "030324"));
  // Record 1 differs in case and record 3 is a later double, so 2 is the answer. The two names
  // after it differ by one character each and are added as 4 and 5.
  EXPECT_EQ(FindOrAddVisitor(Dir(), "Bob", "x").RecordNumber, 2);
  EXPECT_EQ(FindOrAddVisitor(Dir(), "Bob!", "x").RecordNumber, 4);
  EXPECT_EQ(FindOrAddVisitor(Dir(), " Bob", "x").RecordNumber, 5);
}

TEST_F(VisitRegisterTest, ACountedCallerWithoutARecordIsNotFound) {
  // Counted by an earlier run that never reached the exit.
  dir.WriteFile(dir.DoorDir + "/PAWN.AMT", "2\r\n");
  dir.WriteFile(dir.DoorDir + "/PAWN.DAT", Record("Ann", "030424"));
  VisitLookup found = FindOrAddVisitor(Dir(), "Bob", "030524");
  // The number follows the count, not the records stored: 2 + 1 = 3, although PAWN.DAT holds just
  // one record.
  EXPECT_EQ(found.RecordNumber, 3);
}

TEST_F(VisitRegisterTest, ACallerWhoHangsUpIsFoundAgainAndCountedOnce) {
  // No pass reaches WriteVisitRecord, which is what a dropped call looks like. The first pass adds
  // Bob, the next two find his undated record.
  for (int visit = 0; visit < 3; ++visit) {
    VisitLookup bob = FindOrAddVisitor(Dir(), "Bob", "030524");
    EXPECT_EQ(bob.RecordNumber, 1);
    EXPECT_NE(bob.StoredDate, "030524");  // let in each time
  }
  EXPECT_EQ(Amt(), "1\r\n");
  EXPECT_EQ(Dat(), Record("Bob", "      "));
}

TEST_F(VisitRegisterTest, ACallerInTheShopIsClaimedUntilTheClaimCloses) {
  dir.WriteFile(dir.DoorDir + "/PAWN.AMT", "1\r\n");
  dir.WriteFile(dir.DoorDir + "/PAWN.DAT", Record("Ann", "030424"));
  // The claim lives inside the returned object, so this variable must stay in scope for Ann to
  // count as being in the shop.
  VisitLookup first = FindOrAddVisitor(Dir(), "Ann", "030524");
  ASSERT_EQ(first.RecordNumber, 1);
  EXPECT_FALSE(first.InUseElsewhere);
  EXPECT_TRUE(first.Claim.IsOpen());

  VisitLookup second = FindOrAddVisitor(Dir(), "Ann", "030524");
  EXPECT_TRUE(second.InUseElsewhere);
  // Number 0 means that no record was given; WriteVisitRecord refuses it with an error.
  EXPECT_EQ(second.RecordNumber, 0);
  EXPECT_FALSE(second.Claim.IsOpen());
  // Others come and go, and the claimed record's date can still be written.
  VisitLookup bob = FindOrAddVisitor(Dir(), "Bob", "030524");
  EXPECT_EQ(bob.RecordNumber, 2);
  EXPECT_FALSE(bob.InUseElsewhere);
  WriteVisitRecord(Dir(), 1, "Ann", "030524", 5);
  EXPECT_EQ(ListVisitRecords(Dir(), 5).size(), 2u);
  // Forgetting also works on a claimed record; the result is the number of records with that name.
  EXPECT_EQ(ForgetVisitor(Dir(), "Ann", 5), 1);
  EXPECT_EQ(Amt(), "2\r\n");

  first.Claim.Close();  // as the kernel does when the door ends, however it ends
  VisitLookup again = FindOrAddVisitor(Dir(), "Ann", "030524");
  EXPECT_EQ(again.RecordNumber, 1);
  EXPECT_FALSE(again.InUseElsewhere);
}

// Never read as 0 (or as fewer than are stored), which would give the next
// new caller a record over Ann's or Bob's.
TEST_F(VisitRegisterTest, ACountFileWithoutACountIsReportedAndTheRecordsCounted) {
  // Each pair is the content of the count file and the words the report must use for it. Just the
  // first line is read, so the 7 below a blank line does not count.
  const std::pair<const char*, const char*> broken[] = {
      {"-4\r\n", "holds no visit count (\"-4\")"}, {"abc\r\n", "holds no visit count (\"abc\")"},
      {"\r\n", "holds no visit count (\"\")"},    {"  \r\n7\r\n", "holds no visit count (\"  \")"},
      {"1\r\n", "counts 1 callers"},                {"", "counts 0 callers"}};
  for (auto [amt, shown] : broken) {
    dir.WriteFile(dir.DoorDir + "/PAWN.AMT", amt);
    dir.WriteFile(dir.DoorDir + "/PAWN.DAT", Record("Ann", "030424") + Record("Bob", "030424"));
    VisitLookup cid = FindOrAddVisitor(Dir(), "Cid", "030524");
    // Two stored records give the newcomer number 3, whatever the file said.
    EXPECT_EQ(cid.RecordNumber, 3) << amt;
    EXPECT_EQ(cid.CountProblem,
              std::string("PAWN.AMT ") + shown + ": 2 records counted in PAWN.DAT instead")
        << amt;
    EXPECT_EQ(Amt(), "3\r\n") << amt;
    // 112 bytes are the two records of 56, which must be untouched by the repair.
    EXPECT_EQ(Dat().substr(0, 112), Record("Ann", "030424") + Record("Bob", "030424")) << amt;
    // Repaired: the next lookup finds a count and says nothing.
    VisitLookup ann = FindOrAddVisitor(Dir(), "Ann", "030524");
    EXPECT_EQ(ann.RecordNumber, 1);
    EXPECT_EQ(ann.CountProblem, "");
  }
}

TEST_F(VisitRegisterTest, TheCountIsRewrittenWhole) {
  // Leading zeros are read as the number 5 and not kept. Going from six bytes to three also shows
  // that no rest of the old text stays behind, and "9" to "10" that the text may grow.
  dir.WriteFile(dir.DoorDir + "/PAWN.AMT", "0005\r\n");
  EXPECT_EQ(FindOrAddVisitor(Dir(), "Bob", "x").RecordNumber, 6);
  EXPECT_EQ(Amt(), "6\r\n");
  dir.WriteFile(dir.DoorDir + "/PAWN.AMT", "9");
  EXPECT_EQ(FindOrAddVisitor(Dir(), "Cid", "x").RecordNumber, 10);
  EXPECT_EQ(Amt(), "10\r\n");
}

TEST_F(VisitRegisterTest, ACountBeyondSixteenBitsIsAFullRegister) {
  dir.WriteFile(dir.DoorDir + "/PAWN.AMT", "99999\r\n");
  // The count is given back cut down to MaxVisitCount, while the file keeps the larger number.
  EXPECT_EQ(FindOrAddVisitor(Dir(), "Bob", "x").VisitCount, MaxVisitCount);
  EXPECT_EQ(Amt(), "99999\r\n");  // full: nothing added, nothing rewritten
}

TEST_F(VisitRegisterTest, AFullRegisterTakesOverARecordNotDatedToday) {
  std::string all;
  // Fills the register to the last number, with just records 1 and 2 dated on the day of the test.
  for (int n = 1; n <= MaxVisitCount; ++n)
    all += Record("caller " + std::to_string(n), n <= 2 ? "030524" : "030424");
  dir.WriteFile(dir.DoorDir + "/PAWN.AMT", "32767\r\n");
  dir.WriteFile(dir.DoorDir + "/PAWN.DAT", all);

  VisitLookup found = FindOrAddVisitor(Dir(), "Newcomer", "030524");
  EXPECT_EQ(found.RecordNumber, 3);  // 1 and 2 were here today
  EXPECT_EQ(found.StoredDate, "");
  EXPECT_EQ(found.VisitCount, MaxVisitCount);
  EXPECT_EQ(Amt(), "32767\r\n");
  std::string dat = Dat();
  // The size is unchanged because the record is overwritten in place; record 3 starts at 2 * 56 =
  // 112.
  EXPECT_EQ(dat.size(), all.size());
  EXPECT_EQ(dat.substr(2 * 56, 56), Record("Newcomer", "      "));
  // Claimed at once: the next newcomer gets another record, also while the
  // first is still in the shop.
  EXPECT_EQ(FindOrAddVisitor(Dir(), "Second", "030524").RecordNumber, 4);
  // Without this the lookup below would find the name claimed and give number 0.
  found.Claim.Close();
  EXPECT_EQ(FindOrAddVisitor(Dir(), "Newcomer", "030524").RecordNumber, 3);
}

TEST_F(VisitRegisterTest, AFullRegisterOfTodaysCallersGivesNoRecord) {
  std::string all;
  for (int n = 1; n <= MaxVisitCount; ++n) all += Record("caller " + std::to_string(n), "030524");
  dir.WriteFile(dir.DoorDir + "/PAWN.AMT", "32767\r\n");
  dir.WriteFile(dir.DoorDir + "/PAWN.DAT", all);
  VisitLookup found = FindOrAddVisitor(Dir(), "Newcomer", "030524");
  // With no record free to take over, the newcomer gets 0 and both the count and the records stay
  // as they are.
  EXPECT_EQ(found.RecordNumber, 0);
  EXPECT_EQ(Dat(), all);
}

TEST_F(VisitRegisterTest, ForgetBlanksTheDateOfThatNameOnly) {
  dir.WriteFile(dir.DoorDir + "/PAWN.AMT", "3\r\n");
  dir.WriteFile(dir.DoorDir + "/PAWN.DAT",
                Record("Ann", "030524") + Record("Bob", "030524") + Record("Bob", "030424"));
  // Both records named Bob are blanked and counted, also the one with an older date. Lookups use
  // the first, but neither may keep a date.
  EXPECT_EQ(ForgetVisitor(Dir(), "Bob"), 2);
  EXPECT_EQ(Dat(), Record("Ann", "030524") + Record("Bob", "      ") + Record("Bob", "      "));
  EXPECT_EQ(ForgetVisitor(Dir(), "Nobody"), 0);
  EXPECT_EQ(Amt(), "3\r\n");
  // Let in again: found with a date that is not today's.
  VisitLookup bob = FindOrAddVisitor(Dir(), "Bob", "030524");
  EXPECT_EQ(bob.RecordNumber, 2);
  EXPECT_NE(bob.StoredDate, "030524");
}

TEST_F(VisitRegisterTest, ListShowsTheStoredRecordsAndCreatesNothing) {
  EXPECT_TRUE(ListVisitRecords(Dir()).empty());
  EXPECT_EQ(ForgetVisitor(Dir(), "Bob"), 0);
  EXPECT_FALSE(dir.Exists(dir.DoorDir + "/PAWN.AMT"));
  EXPECT_FALSE(dir.Exists(dir.DoorDir + "/PAWN.DAT"));

  dir.WriteFile(dir.DoorDir + "/PAWN.AMT", "3\r\n");
  dir.WriteFile(dir.DoorDir + "/PAWN.DAT", Record("Ann", "030524") + Record("Bob", "030424"));
  std::vector<VisitRecord> list = ListVisitRecords(Dir());
  // The count says 3, but the list goes by the records in PAWN.DAT, so a caller counted without a
  // record is left out.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].Number, 2);
  EXPECT_EQ(list[1].Name, PadText("Bob", 50));
  EXPECT_EQ(list[1].Stamp, "030424");
}

TEST_F(VisitRegisterTest, AHeldCountLockIsError70AndChangesNothing) {
  dir.WriteFile(dir.DoorDir + "/PAWN.AMT", "1\r\n");
  // A second handle on the same file plays the part of another node holding the lock.
  DosFile other = DosFile::Open(dir.DoorDir + "/PAWN.AMT", OpenMode::Random);
  other.Lock(0, 0, true);
  try {
    FindOrAddVisitor(Dir(), "Bob", "030524", 5);
    // Reached only when the call returns normally, which would mean the lock was ignored.
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number, 70);
  }
  EXPECT_EQ(Amt(), "1\r\n");
  other.Close();
  // Closing the other handle gives up its lock, and the same call now takes number 1 + 1 = 2.
  EXPECT_EQ(FindOrAddVisitor(Dir(), "Bob", "030524", 5).RecordNumber, 2);
}

TEST_F(VisitRegisterTest, ARecordLockedByAnotherNodeIsWaitedFor) {
  WriteVisitRecord(Dir(), 1, "Ann", "030524");
  DosFile other = DosFile::Open(dir.DoorDir + "/PAWN.DAT", OpenMode::Random);
  // Covers bytes 0 to 55, which is record 1 alone; record 2 starts at byte 56 and stays free.
  other.Lock(0, 56, true);
  try {
    WriteVisitRecord(Dir(), 1, "Ann", "030624", 5);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number, 70);
  }
  // Another record is free to write meanwhile.
  WriteVisitRecord(Dir(), 2, "Bob", "030624", 5);
  // The refused write left Ann's old date in place.
  EXPECT_EQ(Dat(), Record("Ann", "030524") + Record("Bob", "030624"));
  EXPECT_THROW(WriteVisitRecord(Dir(), 0, "Bob", "030624"), RuntimeError);
}

TEST_F(VisitRegisterTest, NewCallersStartingTogetherGetDifferentRecords) {
  constexpr int kNodes = 12;
  // Sized before the threads start, so each one writes its own element and the vector never moves
  // under them.
  std::vector<int16_t> numbers(kNodes);
  std::vector<std::thread> nodes;
  for (int i = 0; i < kNodes; ++i)
    nodes.emplace_back([&, i] {
      numbers[i] = FindOrAddVisitor(Dir(), "caller " + std::to_string(i), "030524", 10000).RecordNumber;
      // Uses the number from the lookup just before, so two nodes given the same number would
      // overwrite each other's name.
      WriteVisitRecord(Dir(), numbers[i], "caller " + std::to_string(i), "030524", 10000);
    });
  for (std::thread& t : nodes) t.join();
  std::set<int16_t> distinct(numbers.begin(), numbers.end());
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kNodes));
  EXPECT_EQ(*distinct.begin(), 1);
  // Twelve different numbers from 1 to 12 leave no gap, so none was skipped or given twice.
  EXPECT_EQ(*distinct.rbegin(), kNodes);
  EXPECT_EQ(Amt(), std::to_string(kNodes) + "\r\n");
  std::vector<VisitRecord> list = ListVisitRecords(Dir());
  ASSERT_EQ(list.size(), static_cast<size_t>(kNodes));
  // The threads may be numbered in any order, so the name is looked up by the number each one got.
  for (int i = 0; i < kNodes; ++i)
    EXPECT_EQ(list[numbers[i] - 1].Name, PadText("caller " + std::to_string(i), 50));
}

}  // namespace
