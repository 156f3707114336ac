// The README's stand-in for VARN (docs/examples/varn-standin), as a BBS
// starts it: the node and the BBS's DOOR32.SYS on the command line, the
// caller on a pty. It must write the drop file the door reads and become the
// door on that line, for a caller VARN knows and for a new one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "DoorFixture.h"
#include "FileText.h"
#include "PtyProcess.h"
#include "TmuxPanes.h"

namespace {

const std::string kStandIn = std::string(PAWNSHOP_EXAMPLES_DIR) + "/varn-standin";

std::string Door32(const std::string& realName, const std::string& handle, const std::string& end) {
  // comm type, handle, baud, BBS, user record, real name, handle, security, minutes, emulation, node
  return testkit::JoinLines({"2", "0", "38400", "Test BBS", "7", realName, handle, "10", "45", "1", "1"}, end);
}

struct StandIn {
  DoorFixture fixture{"standin"};
  std::string log = fixture.Root + "/standin.log";

  StandIn() { fixture.WritePlayers({DoorFixture::MakePlayer("Anna", "Anna A"), DoorFixture::MakePlayer("Bob", "Bob Caller")}); }

  std::unique_ptr<PtyProcess> Start(const std::string& door32, const std::string& charsetArg = "") {
    const std::string path = fixture.Root + "/DOOR32.SYS";
    testkit::WriteFile(path, door32);
    std::vector<std::string> args = {"1", path};
    if (!charsetArg.empty()) args.push_back(charsetArg);
    return std::make_unique<PtyProcess>(kStandIn, args, fixture.Root, [this] {
      setenv("PAWNSHOP_CHARSET", "auto", 1);
      setenv("PAWN_DOOR_DIR", fixture.DoorDir.c_str(), 1);
      setenv("PAWN_GAME_DIR", fixture.GameDir.c_str(), 1);
      setenv("PAWN_DOOR_BIN", PawnshopBinary().c_str(), 1);
      setenv("PAWN_ADMIN_BIN", AdminBinary().c_str(), 1);
      setenv("PAWN_LOG", log.c_str(), 1);
    });
  }
};

bool PythonInstalled() { return access("/usr/bin/python3", X_OK) == 0; }

struct CallerCase {
  const char* Title;
  const char* Handle;  // as the BBS spells it
  const char* LineEnd;
  int Record;          // where the stand-in must find or put the caller
  const char* Player;  // the record's player name, which the drop file names
  const char* CharsetArg;
  const char* DoorCharset;  // PAWNSHOP_CHARSET as the door is given it
};
void PrintTo(const CallerCase& c, std::ostream* os) { *os << c.Title; }

const CallerCase kCallers[] = {
    {"KnownCallerInAnotherCaseWithLfLines", "bob", "\n", 1, "Bob", "", "auto"},
    {"NewCallerWithCrLfLinesOnUtf8", "Newcomer", "\r\n", 2, "Newcomer", "UTF-8", "utf8"},
    {"KnownCallerOnCp437", "Anna", "\r\n", 0, "Anna", "CP437", "cp437"},
};

class VarnStandIn : public ::testing::TestWithParam<CallerCase> {};

TEST_P(VarnStandIn, WritesTheDropFileAndStartsTheDoorOnTheCallersLine) {
  if (!PythonInstalled()) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  const CallerCase& c = GetParam();
  StandIn standIn;
  auto door = standIn.Start(Door32("Real Name", c.Handle, c.LineEnd), c.CharsetArg);
  ASSERT_TRUE(door->AnswerAnsiProbe()) << testkit::ReadFile(standIn.log);
  ASSERT_TRUE(door->WaitFor("Press any key to continue")) << testkit::ReadFile(standIn.log);

  std::vector<std::string> drop = standIn.fixture.ReadLines(standIn.fixture.DropPath(1));
  ASSERT_EQ(drop.size(), 14u);
  EXPECT_EQ(drop[0], std::to_string(c.Record));
  EXPECT_EQ(drop[1], "3");
  EXPECT_EQ(drop[4], "45");
  EXPECT_EQ(drop[5], c.Player);
  EXPECT_EQ(drop[8], "1");
  EXPECT_EQ(drop[11], "FOSSIL");
  std::string name = standIn.fixture.ReadPlayer(c.Record + 1).PlayerName;  // 1-based
  EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), c.Player);
  EXPECT_TRUE(standIn.fixture.Exists(standIn.fixture.ConfigPath(1)));
  std::string environment = testkit::ReadFile("/proc/" + std::to_string(door->Pid()) + "/environ");
  EXPECT_NE(environment.find(std::string("PAWNSHOP_CHARSET=") + c.DoorCharset + '\0'), std::string::npos);

  door->HangUp();
  EXPECT_EQ(door->WaitExit(), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(Callers, VarnStandIn, ::testing::ValuesIn(kCallers),
                         [](const auto& info) { return std::string(info.param.Title); });

TEST(VarnStandInRefuses, AFileThatIsNoDoor32SysAndWritesNoDropFile) {
  if (!PythonInstalled()) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  StandIn standIn;
  auto door = standIn.Start("2\r\n0\r\n38400\r\n");
  EXPECT_EQ(door->WaitExit(), std::optional<int>(1));
  EXPECT_FALSE(standIn.fixture.Exists(standIn.fixture.DropPath(1)));
  EXPECT_EQ(door->Received(), "");
  EXPECT_NE(testkit::ReadFile(standIn.log).find("not the 11 of a DOOR32.SYS"), std::string::npos);
}

}  // namespace
