// pawnshop-admin register list and register forget, on a register written by
// the shop's own register code.
#include <gtest/gtest.h>

#include <filesystem>

#include "AdminRun.h"
#include "shop/VisitRegister.h"

namespace {

struct Visit {
  const char* Name;
  // Six characters that the tests cut into three pairs, so "010125" is listed as "01-01-25".
  std::string Stamp;
};

// The demo with callers who came in and left, in this order.
struct RegisterFolder : DemoFolder {
  // Visits go in one after another in the vector's order, so a caller's place in the vector plus
  // one is the record number the tests count on.
  explicit RegisterFolder(const std::vector<Visit>& visits) {
    for (const Visit& v : visits) AddVisit(v.Name, v.Stamp);
  }
};

// Only Pip's stamp is not today's, so he is the caller with nothing to forget. Razor comes third,
// which the byte offsets and record numbers below rely on; a caller put in front of him would
// shift both.
const std::vector<Visit> ThreeCallers() {
  return {{"Goldwin the Rich", Today()}, {"Pip Pauper", "010125"}, {"Razor", Today()}};
}

TEST(RegisterList, ShowsEveryCallerWithTheLastVisit) {
  RegisterFolder d(ThreeCallers());
  AdminResult r = d.Run({"register", "list", d.DoorDir});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  std::string today = Today();
  // Puts a dash between the pairs in the way the list shows a stamp.
  std::string shownToday = today.substr(0, 2) + "-" + today.substr(2, 2) + "-" + today.substr(4, 2);
  size_t goldwin = r.Out.find("Goldwin the Rich"), pip = r.Out.find("Pip Pauper"),
         razor = r.Out.find("Razor");
  ASSERT_NE(goldwin, std::string::npos) << r.Out;
  ASSERT_NE(pip, std::string::npos);
  ASSERT_NE(razor, std::string::npos);
  // Positions in the output stand for the order of the lines, which has to be the order of the
  // visits.
  EXPECT_LT(goldwin, pip);
  EXPECT_LT(pip, razor);
  // Cuts from the name to the end of its line, because "today" also stands on the lines of the
  // other callers and would be found in the whole output.
  std::string pipLine = r.Out.substr(pip, r.Out.find('\n', pip) - pip);
  EXPECT_NE(pipLine.find("01-01-25"), std::string::npos) << pipLine;
  EXPECT_EQ(pipLine.find("today"), std::string::npos) << pipLine;
  std::string razorLine = r.Out.substr(razor, r.Out.find('\n', razor) - razor);
  EXPECT_NE(razorLine.find(shownToday), std::string::npos) << razorLine;
  EXPECT_NE(razorLine.find("today"), std::string::npos) << razorLine;
  EXPECT_NE(r.Out.find("3 callers"), std::string::npos);
}

// For the list a register that does not exist yet is a normal state with exit 0, while a missing
// folder is an error with exit 1. The equal snapshots show that looking creates no files.
TEST(RegisterList, NoRegisterYetIsSaidAndNotMade) {
  DemoFolder d;
  auto before = d.Snapshot();
  AdminResult r = d.Run({"register", "list", d.DoorDir});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_NE(r.Out.find("no visit register"), std::string::npos) << r.Out;
  EXPECT_EQ(d.Snapshot(), before);

  r = d.Run({"register", "list", d.Root + "/nowhere"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("no such folder"), std::string::npos) << r.Err;
}

TEST(RegisterForget, BlanksExactlyOneCallersDate) {
  RegisterFolder d(ThreeCallers());
  std::string count = d.Read(d.CountFile), records = d.Read(d.RecordsFile);
  // The replace below needs an offset inside the string, so a register of another size stops the
  // test here.
  ASSERT_EQ(records.size(), 3 * VisitRecordSize);

  AdminResult r = d.Run({"register", "forget", d.DoorDir, "Razor"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_NE(r.Out.find("PAWN.DAT"), std::string::npos) << "says what it wrote";

  std::string expected = records;
  // Razor is the third record: skip two whole records and his own name, then put six blanks over
  // the stamp. Comparing the whole file afterwards also catches a change to any other byte.
  expected.replace(2 * VisitRecordSize + VisitNameWidth, VisitStampWidth, "      ");
  EXPECT_EQ(d.Read(d.RecordsFile), expected);
  EXPECT_EQ(d.Read(d.CountFile), count);

  // The door's own lookup now lets Razor in, and still knows the record.
  VisitLookup again = FindOrAddVisitor(d.DoorDir, "Razor", Today());
  // Number 3 with a count still at 3 means the old record was found by its name and no fourth one
  // was added.
  EXPECT_EQ(again.RecordNumber, 3);
  EXPECT_NE(again.StoredDate, Today());
  EXPECT_EQ(again.VisitCount, 3);
}

TEST(RegisterForget, WritesNothingWhenThereIsNothingToForget) {
  struct Case {
    const char* name;
    const char* caller;
    int exit;
    const char* says;  // on stdout for exit 0, else on stderr
  };
  const Case cases[] = {
      {"a caller who did not come today", "Pip Pauper", 0, "nothing written"},
      {"an unknown caller", "Nobody", 1, "no caller named \"Nobody\""},
      {"the wrong letter case", "RAZOR", 1, "did you mean \"Razor\""},
      {"an empty name", "", 2, "NAME"},
  };
  RegisterFolder d(ThreeCallers());
  // Taken once for all cases, so each run is measured against the untouched register.
  auto before = d.Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdminResult r = d.Run({"register", "forget", d.DoorDir, c.caller});
    EXPECT_EQ(r.Exit, c.exit);
    EXPECT_NE((c.exit == 0 ? r.Out : r.Err).find(c.says), std::string::npos) << r.Out << r.Err;
    EXPECT_EQ(d.Snapshot(), before);
  }
}

TEST(RegisterForget, MissingRegisterIsAnErrorAndStaysMissing) {
  DemoFolder d;
  AdminResult r = d.Run({"register", "forget", d.DoorDir, "Razor"});
  // Unlike the list, which exits with 0 here, forget cannot do what was asked and fails.
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("no visit register"), std::string::npos) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(d.CountFile));
  EXPECT_FALSE(std::filesystem::exists(d.RecordsFile));
}

}  // namespace
