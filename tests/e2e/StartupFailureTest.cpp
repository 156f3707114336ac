// Every start-up failure logs its line, writes nothing back and exits 0,
// and the caller on the door's standard input and output reads one line.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "CallerSession.h"
#include "DoorFixture.h"
#include "FileText.h"
#include "PtyProcess.h"

namespace {

// One row of the table: Setup prepares the files, Args gives the command line, and Message the
// text expected after the log's time stamp. They are functions because the fixture's paths exist
// only once the test has made it.
struct StartupCase {
  const char* Title;
  std::function<void(DoorFixture&)> Setup;
  std::function<std::vector<std::string>(const DoorFixture&)> Args;
  // False for the rows that fail before a configuration is read: the door does not know its folder
  // yet, so the log lands in f.Root, where it is started.
  bool LogInDoorDir;  // else in the current directory
  std::function<std::string(const DoorFixture&)> Message;
};

// Node 1 is the one GoodFiles configures; the NoConfigForNode row asks for node 2 instead.
std::vector<std::string> NormalArgs(const DoorFixture& f) { return f.Args(1); }

// Each row starts from this working set, so the one change its Setup or Args makes is what stops
// the door.
void GoodFiles(DoorFixture& f) {
  f.WriteConfig(1);
  f.WritePlayers({DoorFixture::MakePlayer("Bob", "Bob Caller")});
  DropFileSetup d;
  d.PlayerName = "Bob";
  f.WriteDropFile(d);
}

std::string Fixed(const char* text) { return text; }

const StartupCase kCases[] = {
    {"NoPathSwitch", GoodFiles, [](const DoorFixture&) { return std::vector<std::string>{"/N1"}; }, false,
     [](const DoorFixture&) { return Fixed("Invalid Path Data on CommandLine!!!, Terminating..."); }},
    {"NoNodeSwitch", GoodFiles,
     [](const DoorFixture& f) { return std::vector<std::string>{"/CP" + f.DoorDir}; }, false,
     [](const DoorFixture&) { return Fixed("Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating..."); }},
    {"NoConfigForNode", GoodFiles, [](const DoorFixture& f) { return f.Args(2); }, false,
     [](const DoorFixture&) { return Fixed("Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating..."); }},
    {"NoPlayerFile",
     [](DoorFixture& f) {
       GoodFiles(f);
       // The door reports this as a bad configuration, not a missing file, so a line naming the
       // file comes first here too.
       std::remove((f.GameDir + "/PLAYER.DAT").c_str());
     },
     NormalArgs, true, [](const DoorFixture&) { return Fixed("Invalid configuration file!!!, Terminating..."); }},
    {"NoDropFile",
     [](DoorFixture& f) {
       GoodFiles(f);
       std::remove((f.GameDir + "/INFO.1").c_str());
     },
     NormalArgs, true, [](const DoorFixture& f) { return f.GameDir + "/INFO.1 NOT FOUND!!!, Terminating..."; }},
    {"ShortDropFile",
     [](DoorFixture& f) {
       GoodFiles(f);
       // Six lines, where a whole drop file has fourteen: the reading runs out part way.
       f.WriteFile(f.GameDir + "/INFO.1", "0\r\n3\r\nx\r\nFAIRY NO\r\n60\r\nBob\r\n");
     },
     NormalArgs, true, [](const DoorFixture&) { return Fixed("Program error #62, Terminating..."); }},
    {"NameDoesNotMatchRecord",
     [](DoorFixture& f) {
       GoodFiles(f);
       DropFileSetup d;
       // The leading space alone makes the name differ from the record's "Bob", so the comparison
       // must not trim.
       d.PlayerName = " Bob";
       f.WriteDropFile(d);
     },
     NormalArgs, true, [](const DoorFixture&) { return Fixed("Varn PLAYER.DAT Corrupt!!!, Terminating..."); }},
    {"RecordPastEnd",
     [](DoorFixture& f) {
       GoodFiles(f);
       DropFileSetup d;
       d.PlayerName = "Bob";
       // The number counts from 0, so 4 means the fifth record, while the player file holds one.
       d.PlayerNumber = 4;
       f.WriteDropFile(d);
     },
     NormalArgs, true, [](const DoorFixture&) { return Fixed("Program error #5, Terminating..."); }},
    {"NegativePlayerNumber",
     [](DoorFixture& f) {
       GoodFiles(f);
       DropFileSetup d;
       d.PlayerName = "Bob";
       // Counted from 0, -1 lies before the first record and gives another error than a number
       // past the end.
       d.PlayerNumber = -1;
       f.WriteDropFile(d);
     },
     NormalArgs, true, [](const DoorFixture&) { return Fixed("Program error #63, Terminating..."); }},
    {"TimeTooLargeForField",
     [](DoorFixture& f) {
       GoodFiles(f);
       DropFileSetup d;
       d.PlayerName = "Bob";
       d.TimeLeft = 99999;
       f.WriteDropFile(d);
     },
     NormalArgs, true, [](const DoorFixture&) { return Fixed("Program error #6, Terminating..."); }},
    {"ConfigShorterThanSevenLines",
     [](DoorFixture& f) {
       GoodFiles(f);
       // Three lines of the seven. The second already names the door folder, so the log is still
       // expected there.
       f.WriteFile(f.DoorDir + "/BRIMOX1.DAT", f.GameDir + "/\r\n" + f.DoorDir + "/\r\nx\r\n");
     },
     NormalArgs, true, [](const DoorFixture&) { return Fixed("Program error #62, Terminating..."); }},
};

// Found by GoogleTest through the argument's type; failures then show the title instead of the
// struct's raw bytes.
void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.Title; }

class StartupFailure : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupFailure, LogsItsLineWritesNothingAndExitsZero) {
  const StartupCase& c = GetParam();
  DoorFixture f;
  c.Setup(f);
  // Read after Setup, so a file the row damaged or removed is compared with that state, not with
  // the good one.
  std::string playersBefore = f.ReadFile(f.GameDir + "/PLAYER.DAT");
  std::string dropBefore = f.ReadFile(f.GameDir + "/INFO.1");

  PtyProcess door(PawnshopBinary(), c.Args(f), f.Root);
  EXPECT_EQ(door.WaitExit(), std::optional<int>(0));

  std::string log = f.ReadFile((c.LogInDoorDir ? f.DoorDir : f.Root) + "/BRIMOX.ERR");
  // A short file or a number too large for its field comes after a line
  // that names the file; the other failures log one line.
  std::regex line(R"(^(\d\d-\d\d-\d{4}-\d\d:\d\d:\d\dreading ([^\r]*): [^\r]*\r\n)?)"
                  R"(\d\d-\d\d-\d{4}-\d\d:\d\d:\d\d(.*)\r\n$)");
  std::smatch m;
  // The match must cover the whole log, and "." stops at a line end, so a further line fails here.
  // Group 1 is the optional naming line, group 2 its file, group 3 the message.
  ASSERT_TRUE(std::regex_match(log, m, line)) << "log: " << ::testing::PrintToString(log);
  EXPECT_EQ(m[3].str(), c.Message(f));
  bool fromLines = c.Message(f) == "Program error #62, Terminating..." ||
                   std::string(c.Title) == "TimeTooLargeForField" || std::string(c.Title) == "NoPlayerFile";
  // Checked both ways: a missing naming line fails, and so does one that a row should not have.
  EXPECT_EQ(m[1].matched, fromLines) << log;
  if (fromLines) {
    EXPECT_TRUE(m[2].str().ends_with("INFO.1") || m[2].str().ends_with("BRIMOX1.DAT") ||
                m[2].str().ends_with("BRIMOX1.DAT line 1")) << m[2];
  }
  EXPECT_EQ(f.ReadFile(f.GameDir + "/PLAYER.DAT"), playersBefore);
  EXPECT_EQ(f.ReadFile(f.GameDir + "/INFO.1"), dropBefore);
  // A leftover temporary file would show that a rewrite of the drop file had begun.
  EXPECT_EQ(testkit::TemporaryDropFiles(f.GameDir), std::vector<std::string>{});
  EXPECT_TRUE(OnlyTheErrorLine(door.Received())) << ::testing::PrintToString(door.Received());
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, StartupFailure, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Title); });

}  // namespace
