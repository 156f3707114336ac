// pawnshop-admin config check: each thing that stops the door's start-up is
// named, with the door's own log message, and nothing is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "AdminRun.h"

namespace {

// The node is passed as text so that tests can also hand over values that are no valid node.
AdminResult Check(const DemoFolder& d, const std::string& node = "1") {
  return d.Run({"config", "check", d.DoorDir, node});
}

TEST(ConfigCheck, TheDemoPasses) {
  DemoFolder d;
  auto before = d.Snapshot();
  AdminResult r = Check(d);
  EXPECT_EQ(r.Exit, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("no problems found"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("PROBLEM"), std::string::npos) << r.Out;
  EXPECT_EQ(d.Snapshot(), before) << "a check writes nothing";
}

// What an earlier version locked the node on stops nothing now: the check
// says it may go, and passes.
TEST(ConfigCheck, AnOldNodeLockFileIsNotedAsUnused) {
  DemoFolder d;
  std::filesystem::create_directory(d.DoorDir + "/pawnshop-node1.lock");
  AdminResult r = Check(d);
  EXPECT_EQ(r.Exit, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("note     " + d.DoorDir + "/pawnshop-node1.lock is left from an earlier version and no "
                       "longer used (the node is locked on " + d.Config + "): it may be removed"),
            std::string::npos)
      << r.Out;
}

TEST(ConfigCheck, NamesMatchAsTheDoorMatchesThem) {
  struct Case {
    const char* dropName;
    int exit;
  };
  // Letter case and trailing blanks do not count; a leading blank does.
  for (Case c : {Case{"GOLDWIN", 0}, Case{"goldwin   ", 0}, Case{" Goldwin", 1}, Case{"Goldwi", 1}}) {
    SCOPED_TRACE(c.dropName);
    DemoFolder d;
    d.SetLine(d.DropFile, 6, c.dropName);
    EXPECT_EQ(Check(d).Exit, c.exit);
  }
}

// One way to damage a fresh demo, with what the check must then print. Break gets an intact demo
// and changes files in place; each test builds its own, so rows do not affect one another.
struct Breakage {
  const char* name;
  std::function<void(const DemoFolder&)> Break;
  std::string Says;        // on the output
  std::string DoorLogs;    // the door's log message for it
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const Breakage& b, std::ostream* out) { *out << b.name; }

const Breakage Breakages[] = {
    {"NoConfigurationFile", [](const DemoFolder& d) { std::filesystem::remove(d.Config); },
     "BRIMOX1.DAT is missing",
     "Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating..."},
    {"ShortConfigurationFile", [](const DemoFolder& d) { d.KeepLines(d.Config, 5); },
     "has 5 lines; the door reads 7", "Program error #62, Terminating..."},
    {"GameFolderWithoutPlayerFile", [](const DemoFolder& d) { std::filesystem::remove(d.PlayerFile); },
     "holds no PLAYER.DAT", "Invalid configuration file!!!, Terminating..."},
    {"NoDropFile", [](const DemoFolder& d) { std::filesystem::remove(d.DropFile); },
     "INFO.1 is missing", "INFO.1 NOT FOUND!!!, Terminating..."},
    {"ShortDropFile", [](const DemoFolder& d) { d.KeepLines(d.DropFile, 10); },
     "has 10 lines; the door reads 14", "Program error #62, Terminating..."},
    {"NameNotMatchingItsRecord", [](const DemoFolder& d) { d.SetLine(d.DropFile, 6, "Somebody Else"); },
     "\"Somebody Else\" but record 1 is \"Goldwin\"", "Varn PLAYER.DAT Corrupt!!!, Terminating..."},
    {"PlayerNumberPastThePlayerFile", [](const DemoFolder& d) { d.SetLine(d.DropFile, 1, "5"); },
     "asks for record 6 but the player file holds 5", "Program error #5, Terminating..."},
    {"NegativePlayerNumber", [](const DemoFolder& d) { d.SetLine(d.DropFile, 1, "-2"); },
     "player number -2", "Program error #63, Terminating..."},
    {"LastPlayerNumberOverflowsTheRecordNumber",
     [](const DemoFolder& d) { d.SetLine(d.DropFile, 1, "32767"); }, "player number 32767",
     "Program error #6, Terminating..."},
    {"NumberTooLargeForItsField", [](const DemoFolder& d) { d.SetLine(d.DropFile, 5, "40000"); },
     "number too large", "Program error #6, Terminating..."},
};

class ConfigCheckProblem : public testing::TestWithParam<Breakage> {};

TEST_P(ConfigCheckProblem, IsNamedWithTheDoorsMessageAndNothingIsWritten) {
  DemoFolder d;
  GetParam().Break(d);
  // Taken after Break, so that the damage belongs to the baseline and only writes by the check
  // itself would show as a difference.
  auto before = d.Snapshot();
  AdminResult r = Check(d);
  EXPECT_EQ(r.Exit, 1) << r.Out;
  EXPECT_NE(r.Out.find("PROBLEM"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find(GetParam().Says), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("the door stops and logs: "), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find(GetParam().DoorLogs), std::string::npos) << r.Out;
  EXPECT_EQ(d.Snapshot(), before);
}

// The real door on the same files logs what the check said it would.
TEST_P(ConfigCheckProblem, IsWhatTheDoorItselfLogs) {
  DemoFolder d;
  GetParam().Break(d);
  AdminResult check = Check(d);
  std::string marker = "the door stops and logs: ";
  size_t at = check.Out.find(marker);
  ASSERT_NE(at, std::string::npos) << check.Out;
  at += marker.size();
  std::string said = check.Out.substr(at, check.Out.find('\n', at) - at);

  AdminResult door = RunDoorOnTerminal({"/CP" + d.DoorDir, "/N1"}, d.GameDir);
  EXPECT_EQ(door.Exit, 0);
  std::vector<std::string> log = d.Lines(d.DoorDir + "/BRIMOX.ERR");
  for (const std::string& line : d.Lines(d.GameDir + "/BRIMOX.ERR")) log.push_back(line);
  ASSERT_FALSE(log.empty()) << "the door logged nothing";
  // MM-DD-YYYY-HH:MM:SS, then the message.
  EXPECT_EQ(log.back().substr(19), said);
  // A short file or a number too large for its field comes after a line
  // naming the file; every other of these stops at its own line.
  bool fromLines = GetParam().Says.find("lines; the door reads") != std::string::npos ||
                   GetParam().Says == "number too large" || GetParam().Says == "holds no PLAYER.DAT";
  ASSERT_EQ(log.size(), fromLines ? 2u : 1u);
  if (fromLines) {
    EXPECT_EQ(log[0].substr(19, 8), "reading ") << log[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Breakages, ConfigCheckProblem, testing::ValuesIn(Breakages),
                         [](const testing::TestParamInfo<Breakage>& info) {
                           // GoogleTest wants these suffixes unique and made of letters, digits
                           // and underscores, so a new row needs a name without blanks or dashes.
                           return std::string(info.param.name);
                         });

// The door keeps its visit register in the folder up to the first blank of
// its command line: with a blank in the door folder it fails there, after
// start-up, or keeps the register in a folder nobody meant.
TEST(ConfigCheck, ADoorFolderWithABlankIsAProblem) {
  DemoFolder d;
  const std::string door = d.Root + "/my doors/door";
  std::filesystem::create_directories(d.Root + "/my doors");
  std::filesystem::rename(d.DoorDir, door);

  AdminResult r = d.Run({"config", "check", door, "1"});
  EXPECT_EQ(r.Exit, 1) << r.Out;
  EXPECT_NE(r.Out.find("holds a blank"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find(d.Root + "/my, which is missing"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("the door stops and logs: Program error #76, Terminating..."), std::string::npos)
      << r.Out;
  AdminResult run = RunDoorOnTerminal({"/CP" + door, "/N1"}, d.GameDir);
  EXPECT_EQ(run.Exit, 0);
  EXPECT_NE(d.Read(door + "/BRIMOX.ERR").find("Program error #76, Terminating..."), std::string::npos);

  // A folder that happens to be there takes the register, unasked.
  std::filesystem::create_directories(d.Root + "/my");
  r = d.Run({"config", "check", door, "1"});
  EXPECT_EQ(r.Exit, 1) << r.Out;
  EXPECT_NE(r.Out.find(d.Root + "/my, and would write it there"), std::string::npos) << r.Out;
}

// The check must go on after the first problem. The count of two also shows that the missing files
// bring no follow-up problems, such as a name that cannot be compared.
TEST(ConfigCheck, ProblemsOfPlayerFileAndDropFileAreNamedInOneRun) {
  DemoFolder d;
  std::filesystem::remove(d.PlayerFile);
  std::filesystem::remove(d.DropFile);
  AdminResult r = Check(d);
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Out.find("holds no PLAYER.DAT"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("INFO.1 is missing"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("2 problems found"), std::string::npos) << r.Out;
}

TEST(ConfigCheck, AnotherNodeOrFolderHasNoConfiguration) {
  DemoFolder d;
  AdminResult r = Check(d, "2");
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Out.find("BRIMOX2.DAT is missing"), std::string::npos) << r.Out;

  r = d.Run({"config", "check", d.Root + "/nowhere", "1"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Out.find("door folder"), std::string::npos) << r.Out;

  // Exit 2 means that the arguments themselves are refused, while 1 above means that a check ran
  // and found a problem.
  for (const char* node : {"x", "-1", "100"}) {
    SCOPED_TRACE(node);
    EXPECT_EQ(Check(d, node).Exit, 2);
  }
}

TEST(ConfigCheck, NotesSayWhyACallerMayNotGetIn) {
  DemoFolder d;
  // The register goes by the caller's name, not the player name "Goldwin". The visit has to carry
  // today's date, since the note speaks of a caller who is shut out until tomorrow.
  d.AddVisit("Goldwin the Rich", Today());
  d.SetLine(d.DropFile, 5, "2");

  AdminResult r = Check(d);
  EXPECT_EQ(r.Exit, 0) << "the door starts, as designed";
  EXPECT_NE(r.Out.find("turned away until tomorrow"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("register forget"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("Time expired!"), std::string::npos) << r.Out;
}

TEST(ConfigCheck, SaysWhereTheErrorLogGoes) {
  DemoFolder d;
  d.SetLine(d.Config, 2, d.GameDir + "/");
  AdminResult r = Check(d);
  EXPECT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(r.Out.find("logs to BRIMOX.ERR in its current folder"), std::string::npos) << r.Out;
}

// Relative folders are taken from where the check runs, as the door takes
// them from where it is started, and every file is named whole.
TEST(ConfigCheck, RelativeFoldersAreNamedAsTheAbsoluteFilesTheDoorUses) {
  DemoFolder d;
  d.SetLine(d.Config, 1, "game/");
  d.SetLine(d.Config, 2, "./door/");
  // Run would start the tool in Root, where "door" does not exist; the relative names here only
  // resolve from the demo folder.
  AdminResult r = RunAdmin({"config", "check", "door", "1"}, d.Demo);
  EXPECT_EQ(r.Exit, 0) << r.Out << r.Err;
  // The expected names are built from resolved paths, so they hold no "./" and no symbolic link
  // that may lie in the way to the temporary folder.
  const std::string door = std::filesystem::canonical(d.DoorDir).string();
  const std::string game = std::filesystem::canonical(d.GameDir).string();
  for (const std::string& named : std::vector<std::string>{"configuration " + door + "/BRIMOX1.DAT: game folder " + game + "/",
                                   "error log folder " + door + "/,", "error log " + door + "/BRIMOX.ERR",
                                   "player file " + game + "/PLAYER.DAT", "drop file " + game + "/INFO.1",
                                   "the door folder door is relative", "configuration line 1, game/ is relative",
                                   "configuration line 2, ./door/ is relative"})
    EXPECT_NE(r.Out.find(named), std::string::npos) << named << "\n" << r.Out;
}

}  // namespace

namespace {

// A configuration line written for DOS names no folder on Linux: the check
// says it is a drive path, not merely a relative folder.
TEST(ConfigCheck, ADosDrivePathIsNamedAsOne) {
  DemoFolder d;
  d.SetLine(d.Config, 1, "C:\\VARN\\");
  AdminResult r = Check(d);
  EXPECT_EQ(r.Exit, 1) << r.Out;
  EXPECT_NE(r.Out.find("PROBLEM  configuration line 1, C:\\VARN\\ is a DOS drive path"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("C:\\VARN\\ is relative"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("Invalid configuration file!!!, Terminating..."), std::string::npos) << r.Out;
  // One mistake, one problem: the files the door would look for in that
  // folder are not named missing again.
  EXPECT_NE(r.Out.find("1 problem found for node 1"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("holds no PLAYER.DAT"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("INFO.1 is missing"), std::string::npos) << r.Out;

  // The door meets it as the check says.
  AdminResult door = RunDoorOnTerminal({"/CP" + d.DoorDir, "/N1"}, d.GameDir);
  EXPECT_EQ(door.Exit, 0);
  EXPECT_NE(d.Read(d.DoorDir + "/BRIMOX.ERR").find("Invalid configuration file!!!, Terminating..."),
            std::string::npos);
}

// Without NODE every node configured in the folder is checked, each under
// its own heading; one node's problem makes the exit 1.
TEST(ConfigCheck, WithoutANodeEveryConfiguredNodeIsChecked) {
  DemoFolder d;
  d.Write(d.DoorDir + "/BRIMOX7.DAT", d.Read(d.Config));
  d.Write(d.DoorDir + "/BRIMOX.ERR", "");
  AdminResult r = d.Run({"config", "check", d.DoorDir});
  EXPECT_EQ(r.Exit, 1) << r.Out;
  size_t one = r.Out.find("node 1:\n"), seven = r.Out.find("node 7:\n");
  ASSERT_NE(one, std::string::npos) << r.Out;
  ASSERT_NE(seven, std::string::npos) << r.Out;
  EXPECT_LT(one, seven);
  EXPECT_NE(r.Out.find("the door starts for node 1"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("INFO.7 is missing"), std::string::npos) << r.Out;

  std::filesystem::remove(d.DoorDir + "/BRIMOX7.DAT");
  EXPECT_EQ(d.Run({"config", "check", d.DoorDir}).Exit, 0);
  std::filesystem::remove(d.Config);
  r = d.Run({"config", "check", d.DoorDir});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Out.find("holds no BRIMOX<node>.DAT"), std::string::npos) << r.Out;
}

TEST(ConfigCheck, AnUnknownUserIsABadArgument) {
  DemoFolder d;
  AdminResult r = d.Run({"config", "check", "--user", "no-such-user-here", d.DoorDir, "1"});
  EXPECT_EQ(r.Exit, 2);
  EXPECT_NE(r.Err.find("no user \"no-such-user-here\""), std::string::npos) << r.Err;
}

// What a last line says is what the sysop goes by: a pass as root over
// root's files says it checked root only; a pass as another user does not.
TEST(ConfigCheck, AVerdictAsRootSaysItCheckedRootOnly) {
  if (geteuid() != 0) GTEST_SKIP() << "the check runs as root only as root";
  DemoFolder d;
  AdminResult r = Check(d);
  EXPECT_EQ(r.Exit, 0) << r.Out;
  const std::string last = r.Out.substr(r.Out.rfind('\n', r.Out.size() - 2) + 1);
  EXPECT_NE(last.find("no problems found"), std::string::npos) << last;
  EXPECT_NE(last.find("checked as root only"), std::string::npos) << last;
  EXPECT_NE(last.find("needs --user NAME"), std::string::npos) << last;

  r = d.Run({"config", "check", "--user", "root", d.DoorDir, "1"});
  EXPECT_EQ(r.Out.find("checked as root only"), std::string::npos) << "root asked for by name\n" << r.Out;
  ASSERT_EQ(chown(d.DoorDir.c_str(), 65534, 65534), 0);
  r = Check(d);
  EXPECT_EQ(r.Out.find("checked as root only"), std::string::npos) << r.Out;
}

// Local mode starts, but hands the sysop's keys to whoever has the terminal:
// a warning with the fix, and the check still passes.
TEST(ConfigCheck, PortZeroWarnsThatTheTerminalHasTheSysopsKeys) {
  DemoFolder d;
  AdminResult r = Check(d);
  EXPECT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(r.Out.find("WARNING  drop-file line 9 is port 0, local mode: whoever is on the terminal the door is "
                       "started on has the sysop's keys"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("give port 1 and FOSSIL"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("no problems found (1 warning above)"), std::string::npos) << r.Out;

  ASSERT_EQ(d.Run({"demo", "demo", "--fossil"}).Exit, 0);
  r = Check(d);
  EXPECT_EQ(r.Out.find("WARNING"), std::string::npos) << r.Out;
}

// A node on a serial device the door opens itself: the device must be there
// and open to the door's user.
TEST(ConfigCheck, ASerialNodesDeviceMustBeThereAndOpenToTheDoorsUser) {
  DemoFolder d;
  d.SetLine(d.DropFile, 9, "2");
  d.SetLine(d.DropFile, 12, "UART");
  AdminResult r = d.Run({"config", "check", "--user", "nobody", d.DoorDir, "1"});
  EXPECT_EQ(r.Exit, 1) << r.Out;
  // Missing here, or there and closed to nobody (root's, group dialout).
  EXPECT_NE(r.Out.find("/dev/ttyS1"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("the door stops and logs: Serial port could not be opened!!!, Terminating..."),
            std::string::npos)
      << r.Out;
  d.SetLine(d.DropFile, 9, "7");
  r = Check(d);
  EXPECT_NE(r.Out.find("port 7, which names no serial device"), std::string::npos) << r.Out;
  // Run with the door's environment, the device it names is the one checked.
  setenv("PAWNSHOP_SERIAL_DEVICE", "/nonexistent/ttyUSB9", 1);
  r = d.Run({"config", "check", "--user", "nobody", d.DoorDir, "1"});
  unsetenv("PAWNSHOP_SERIAL_DEVICE");
  EXPECT_NE(r.Out.find("serial port 7 driven directly (/nonexistent/ttyUSB9)"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("the serial device /nonexistent/ttyUSB9 of port 7 is missing: No such file or directory"),
            std::string::npos)
      << r.Out;
}

// Run with the door's environment, the check says what PAWNSHOP_TELNET
// does to a FOSSIL node, and warns of a value the door takes as auto.
TEST(ConfigCheck, TheTelnetSettingOfAFossilNode) {
  DemoFolder d;
  ASSERT_EQ(d.Run({"demo", "demo", "--fossil"}).Exit, 0);
  const std::pair<const char*, const char*> table[] = {
      {"off", "ok       PAWNSHOP_TELNET=off: the caller's line speaks no telnet, whatever it is"},
      {"no", "WARNING  PAWNSHOP_TELNET=no is none of auto, on, off: auto is used"},
  };
  for (auto [value, line] : table) {
    setenv("PAWNSHOP_TELNET", value, 1);
    AdminResult r = Check(d);
    unsetenv("PAWNSHOP_TELNET");
    EXPECT_EQ(r.Exit, 0) << r.Out;
    EXPECT_NE(r.Out.find(line), std::string::npos) << r.Out;
  }
  EXPECT_EQ(Check(d).Out.find("PAWNSHOP_TELNET"), std::string::npos);
}

// A folder that is not there is named as missing once, and nothing in it is
// named missing again or passed as open to the door's user.
TEST(ConfigCheck, AMissingGameFolderIsNamedOnce) {
  DemoFolder d;
  d.SetLine(d.Config, 1, d.Root + "/nowhere/");
  d.SetLine(d.Config, 2, d.Root + "/nolog/");
  AdminResult r = d.Run({"config", "check", "--user", "nobody", d.DoorDir, "1"});
  EXPECT_EQ(r.Exit, 1) << r.Out;
  EXPECT_NE(r.Out.find("PROBLEM  the game folder " + d.Root + "/nowhere/ (configuration line 1) is missing"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("note     the error log folder " + d.Root + "/nolog/ (configuration line 2) is missing"),
            std::string::npos)
      << r.Out;
  for (const char* notAgain : {"holds no PLAYER.DAT", "INFO.1 is missing", "may read and write every file"})
    EXPECT_EQ(r.Out.find(notAgain), std::string::npos) << notAgain << "\n" << r.Out;
  EXPECT_NE(r.Out.find("1 problem found for node 1"), std::string::npos) << r.Out;
}

}  // namespace
