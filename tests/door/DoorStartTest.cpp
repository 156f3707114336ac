// Start-up over real files: what a good start leaves, and every failure
// with its exact log line and nothing written back.
#include <gtest/gtest.h>

#include "DoorTestSupport.h"

namespace {
using namespace doortest;

TEST_F(DoorTest, LocalStartFillsTheState) {
  drop[4] = "fairy yes";
  WriteDrop();
  ASSERT_FALSE(Start().has_value());
  EXPECT_EQ(door.Command().DoorPath, doorDir);
  EXPECT_EQ(door.Command().NodeNumber, 1);
  EXPECT_EQ(TrimRight(door.Player().PlayerName), "Bob");
  EXPECT_EQ(RowText(host.video, 25).substr(0, 16), " Bob the Caller ");
  EXPECT_EQ(door.TimeLeft(), 30);
  EXPECT_EQ(door.CallerTerminal().AnsiMode, 1);  // local mode keeps what the drop file says
  EXPECT_FALSE(host.line.IsOpen());
  EXPECT_TRUE(host.console.activated);
  EXPECT_EQ(host.console.activatedFor, CallerLine::Local);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(doorDir));
  EXPECT_EQ(RowText(host.video, 25).substr(66, 12), "TimeLeft: 30");
  EXPECT_EQ(host.video.AttrAt(25, 1), 0x2F);
  EXPECT_TRUE(RowText(host.video, 1).find_first_not_of(' ') == std::string::npos);  // cleared
  EXPECT_EQ(door.CallerTerminal().Output.CurrentColor, (ColorTriple{3, 0, 0}));
  EXPECT_EQ(host.sleptMs, 1000);  // the banner's second

  // What the start took from the configuration and the drop file shows
  // from here on: the record goes back to record 1 of the game directory's
  // PLAYER.DAT, the fairy to the drop file, the door to the game directory;
  // the log lies in the framework directory.
  door.Player().GoldOnHand += 1;
  ASSERT_TRUE(Exit(WriteBack::CallerData).has_value());
  EXPECT_EQ(DecodePlayerRecord(ReadFile(gameDir + "PLAYER.DAT")).GoldOnHand, 10001);
  EXPECT_EQ(SplitCrLf(ReadFile(DropPath())).at(3), "FAIRY YES");
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(root + "/game"));
  ASSERT_FALSE(door.AppendErrorLog("a line").GivenUp());
  EXPECT_EQ(FrameworkLog(), LogLine(10, 0, 1, "a line"));
}

TEST_F(DoorTest, BannerLinesOnTheLocalConsoleDuringItsSecond) {
  std::vector<std::string> rows;
  // The rows must be taken inside the sleep, because the screen is already cleared when Start
  // returns. The size check below shows that the hook really ran.
  host.onSleep = [&](FakePlatform& p) { rows = {RowText(p.video, 1), RowText(p.video, 2)}; };
  ASSERT_FALSE(Start().has_value());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(0, 13), "Brimox Doors ");
  EXPECT_EQ(rows[1].substr(0, 43), "Brimox door framework for VARN add-ons 1.0 ");
}

// The tests may run where file names are case-sensitive, so each of the three files gets the
// lower-case spelling and must be found by a search that ignores case.
TEST_F(DoorTest, CaseOfTheFileNamesDoesNotMatter) {
  std::filesystem::rename(DropPath(), gameDir + "info.1");
  std::filesystem::rename(PlayerPath(), gameDir + "player.dat");
  std::filesystem::rename(doorDir + "/BRIMOX1.DAT", doorDir + "/brimox1.dat");
  EXPECT_FALSE(Start().has_value());
}

TEST_F(DoorTest, DropFileWithCrOnlyOrLfOnlyLineEnds) {
  for (const char* end : {"\r", "\n"}) {
    drop[5] = "42";
    WriteFile(DropPath(), JoinLines(drop.Lines, end));
    Door fresh(host);
    fresh.Prepare(setup);
    ASSERT_FALSE(Run([&] { return fresh.StartDoor(); }).has_value()) << int(end[0]);
    EXPECT_EQ(fresh.TimeLeft(), 42);
    std::filesystem::current_path(root);
  }
}

// Where the sysop's console may draw depends on the caller's line, and on
// a serial device's node on which device that is.
TEST_F(DoorTest, TheConsoleIsToldWhichLineTheCallerIsOn) {
  const std::tuple<const char*, const char*, CallerLine, const char*> table[] = {
      {"0", "FOSSIL", CallerLine::Local, ""},
      {"1", "FOSSIL", CallerLine::Fossil, ""},
      {"2", "DIRECT", CallerLine::Direct, "/dev/ttyFake2"},
  };
  for (auto [port, driver, line, device] : table) {
    drop[9] = port;
    drop[12] = driver;
    WriteDrop();
    FakePlatform freshHost;
    Door fresh(freshHost);
    fresh.Prepare(setup);
    Run([&] { return fresh.StartDoor(); });
    EXPECT_TRUE(freshHost.console.activated) << port << " " << driver;
    EXPECT_EQ(freshHost.console.activatedFor, line) << port << " " << driver;
    EXPECT_EQ(freshHost.console.activatedDevice, device) << port << " " << driver;
    std::filesystem::current_path(root);
  }
}

// Only the case half is checked here. The leading blank is the NameMismatch row of the failure
// table, where " Bob" ends the start.
TEST_F(DoorTest, NamesCompareWithoutCaseButWithLeadingBlanks) {
  drop[6] = "bob";
  WriteDrop();
  EXPECT_FALSE(Start().has_value());
}

TEST_F(DoorTest, DebugSwitchShowsTheStatisticsLine) {
  setup.CommandLine += " /db";
  ASSERT_FALSE(Start().has_value());
  EXPECT_EQ(RowText(host.video, 25).substr(0, 75),
            "Hp35    Mh40    Xp1500     Go10000    St100   De50    Ch5     Ge0     HsF  ");
}

// Each start-up failure: its log line (where and what), exit flag 0, the
// player file and the drop file as they were.
struct Failure {
  const char* name;
  std::function<void(DoorTest&)> arrange;
  std::string message;
  bool logInFrameworkDir;
  int second = 1;  // the banner's second has passed
  // A parse error of a file's lines: the end of the line before it, which
  // names the file.
  std::string named = {};
};

// googletest finds this by argument lookup and prints the name. Without it a failing row would be
// shown as the raw bytes of the struct.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class StartFailureTest : public DoorTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(StartFailureTest, LogsExitsAndWritesNothingBack) {
  const Failure& f = GetParam();
  f.arrange(*this);
  std::string playerBefore = PlayerBytes();
  std::string dropBefore = ReadFile(DropPath());
  std::optional<ExitReport> exit = Start();
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Code, 0);
  EXPECT_EQ(exit->Flag, 0);
  std::string expected = LogLine(10, 0, f.second, f.message);
  if (!f.named.empty()) {
    std::string log = f.logInFrameworkDir ? FrameworkLog() : CurrentDirLog();
    std::string named = log.substr(0, log.find("\r\n"));
    EXPECT_EQ(named.substr(19, 8), "reading ") << named;
    EXPECT_TRUE(named.ends_with(f.named)) << named;
    expected = named + "\r\n" + expected;
  }
  std::filesystem::current_path(root);
  if (f.logInFrameworkDir) {
    EXPECT_EQ(FrameworkLog(), expected);
    EXPECT_FALSE(std::filesystem::exists(root + "/BRIMOX.ERR"));
  } else {
    EXPECT_EQ(CurrentDirLog(), expected);
  }
  EXPECT_EQ(PlayerBytes(), playerBefore);
  EXPECT_EQ(ReadFile(DropPath()), dropBefore);
  EXPECT_EQ(testkit::TemporaryDropFiles(gameDir), std::vector<std::string>{});
  EXPECT_EQ(host.console.restores, 1);
  EXPECT_EQ(WindowBottom(door.CallerTerminal().Screen), 25);
}

const std::string kNoConfig = "Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating...";

INSTANTIATE_TEST_SUITE_P(
    Door, StartFailureTest,
    ::testing::Values(
        Failure{"NoDoorName", [](DoorTest& t) { t.setup.DoorName = "   "; },
                "DoorName or version not defined!!!, Terminating...", false, 0},
        Failure{"NoVersion", [](DoorTest& t) { t.setup.DoorVersion = ""; },
                "DoorName or version not defined!!!, Terminating...", false, 0},
        Failure{"NoPath", [](DoorTest& t) { t.setup.CommandLine = "/N1"; },
                "Invalid Path Data on CommandLine!!!, Terminating...", false},
        Failure{"NoNode", [](DoorTest& t) { t.setup.CommandLine = "/CP" + t.doorDir; }, kNoConfig, false},
        Failure{"NoConfigFile", [](DoorTest& t) { t.setup.CommandLine = "/CP" + t.doorDir + " /N2"; },
                kNoConfig, false},
        Failure{"ShortConfigFile",
                [](DoorTest& t) { WriteFile(t.doorDir + "/BRIMOX1.DAT", JoinLines({t.gameDir, t.doorDir, "3", "4", "5", "6"})); },
                "Program error #62, Terminating...", true, 1, "BRIMOX1.DAT: 6 lines, the door reads 7"},  // line 2 was read: its directory takes the log
        Failure{"IrqTooLarge",
                [](DoorTest& t) { t.WriteConfig({t.gameDir, t.doorDir, "3", "4", "5", "6", "70000"}); },
                "Program error #6, Terminating...", true, 1, "BRIMOX1.DAT: a number too large for its field"},
        Failure{"ConfigFileOfOneLine",
                [](DoorTest& t) { WriteFile(t.doorDir + "/BRIMOX1.DAT", JoinLines({t.gameDir})); },
                "Program error #62, Terminating...", false, 1, "BRIMOX1.DAT: 1 line, the door reads 7"},
        Failure{"NoPlayerFile", [](DoorTest& t) { std::filesystem::remove(t.PlayerPath()); },
                "Invalid configuration file!!!, Terminating...", true, 1,
                "/game/ holds no PLAYER.DAT"},
        Failure{"NoGameFolder",
                [](DoorTest& t) { t.WriteConfig({t.gameDir + "gone/", t.doorDir, "3", "4", "5", "6", "0"}); },
                "Invalid configuration file!!!, Terminating...", true, 1, "/game/gone/ is missing"},
        Failure{"ShortDropFile",
                [](DoorTest& t) {
                  t.drop.Lines.resize(13);
                  t.WriteDrop();
                },
                "Program error #62, Terminating...", true, 1, "INFO.1: 13 lines, the door reads 14"},
        Failure{"TimeTooLarge",
                [](DoorTest& t) {
                  t.drop[5] = "40000";
                  t.WriteDrop();
                },
                "Program error #6, Terminating...", true, 1, "INFO.1: a number too large for its field"},
        Failure{"RecordPastTheEnd",
                [](DoorTest& t) {
                  t.drop[1] = "1";
                  t.WriteDrop();
                },
                "Program error #5, Terminating...", true},
        Failure{"RecordNumberZero",
                [](DoorTest& t) {
                  t.drop[1] = "-1";
                  t.WriteDrop();
                },
                "Program error #63, Terminating...", true},
        Failure{"PlayerNumberOverflows",
                [](DoorTest& t) {
                  t.drop[1] = "32767";
                  t.WriteDrop();
                },
                "Program error #6, Terminating...", true},
        Failure{"NameMismatch",
                [](DoorTest& t) {
                  t.drop[6] = " Bob";
                  t.WriteDrop();
                },
                "Varn PLAYER.DAT Corrupt!!!, Terminating...", true},
        Failure{"EmptyPlayerFile", [](DoorTest& t) { WriteFile(t.PlayerPath(), ""); },
                "Program error #5, Terminating...", true},
        Failure{"GarbageDropFile",
                [](DoorTest& t) {
                  std::string junk;
                  for (int i = 0; i < 3000; ++i) junk += static_cast<char>((i * 37 + 11) % 256 == 10 ? 0 : (i * 37 + 11) % 256);
                  WriteFile(t.DropPath(), junk);
                },
                "Program error #62, Terminating...", true, 1, "INFO.1: 13 lines, the door reads 14"},
        Failure{"DebugLineWithBadHsFlag",
                [](DoorTest& t) {
                  PlayerRecord r = DoorFixture::MakePlayer("Bob", "Bob the Caller");
                  r.HsFlag = 2;
                  t.WritePlayers({r});
                  t.setup.CommandLine += " /DB";
                },
                "Program error #9, Terminating...", true},
        Failure{"FossilDoesNotAnswer",
                [](DoorTest& t) {
                  t.UseRemoteLine();
                  t.host.line.fossilAnswer = 0;
                },
                "Fossil Initialization error!!!, Terminating...", true},
        Failure{"DirectPortDoesNotOpen",
                [](DoorTest& t) {
                  t.drop[9] = "2";
                  t.drop[12] = "UART";
                  t.WriteDrop();
                  t.host.line.openSucceeds = false;
                },
                "Serial port could not be opened!!!, Terminating...", true}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

// The node is locked on its own configuration; where that fails the door
// stops as a node in use does, and says why with the file's name.
TEST_F(DoorTest, ANodeThatCannotBeLockedIsRefusedByName) {
  UseRemoteLine();
  host.nodeClaim = NodeClaim::Unavailable;
  std::string dropBefore = ReadFile(DropPath());
  std::optional<ExitReport> exit = Start();
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 0);
  EXPECT_EQ(host.claimedOn, doorDir + "/BRIMOX1.DAT");
  EXPECT_EQ(FrameworkLog(),
            LogLine(10, 0, 1, "Node 1 cannot be locked (" + doorDir + "/BRIMOX1.DAT: the disk said no)!!!, Terminating..."));
  EXPECT_NE(host.line.sent.find("Node 1 cannot be locked, please notify the SysOp ..."), std::string::npos);
  EXPECT_EQ(ReadFile(DropPath()), dropBefore);
}

TEST_F(DoorTest, MissingDropFileIsNamedInTheLog) {
  std::filesystem::remove(DropPath());
  std::optional<ExitReport> exit = Start();
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 0);
  EXPECT_EQ(FrameworkLog(), LogLine(10, 0, 1, gameDir + "INFO.1 NOT FOUND!!!, Terminating..."));
}

// What the line says of its opening goes to the log: on the line before
// the end when the device did not open, on its own when the visit goes on.
TEST_F(DoorTest, TheLinesNoteOnItsOpeningIsLogged) {
  drop[9] = "1";
  drop[12] = "DIRECT";
  WriteDrop();
  host.line.openSucceeds = false;
  host.line.openNote = "opening the serial device /dev/ttyUSB0: No such file or directory";
  ASSERT_TRUE(Start().has_value());
  EXPECT_EQ(FrameworkLog(), LogLine(10, 0, 1, host.line.openNote) +
                                LogLine(10, 0, 1, "Serial port could not be opened!!!, Terminating..."));

  std::filesystem::current_path(root);
  std::filesystem::remove(doorDir + "/BRIMOX.ERR");
  FakePlatform freshHost;
  freshHost.line.openNote = "PAWNSHOP_TELNET=no is none of auto, on, off: auto is used";
  drop[12] = "FOSSIL";
  UseRemoteLine();
  Door fresh(freshHost);
  fresh.Prepare(setup);
  EXPECT_FALSE(Run([&] { return fresh.StartDoor(); }).has_value());
  EXPECT_EQ(FrameworkLog().substr(19), freshHost.line.openNote + "\r\n");  // past the date and time
}

// Configuration line 1 without its final slash: the log still names the
// file as Linux does, with forward slashes only.
TEST_F(DoorTest, AMissingDropFileIsNamedWithForwardSlashes) {
  WriteConfig({files.GameDir, doorDir, "three", "four", "five", "six", "0"});
  std::filesystem::remove(DropPath());
  ASSERT_TRUE(Start().has_value());
  EXPECT_EQ(FrameworkLog(), LogLine(10, 0, 1, files.GameDir + "/INFO.1 NOT FOUND!!!, Terminating..."));
}

TEST_F(DoorTest, LogGoesToTheCurrentDirectoryWithoutBrimox1InTheFrameworkDirectory) {
  std::string other = root + "/elsewhere";
  std::filesystem::create_directories(other);
  WriteConfig({gameDir, other, "3", "4", "5", "6", "0"});
  std::filesystem::remove(PlayerPath());
  ASSERT_TRUE(Start().has_value());
  const std::string log = CurrentDirLog();
  EXPECT_TRUE(log.ends_with("holds no PLAYER.DAT\r\n" + LogLine(10, 0, 1, "Invalid configuration file!!!, Terminating...")))
      << log;
  EXPECT_FALSE(std::filesystem::exists(other + "/BRIMOX.ERR"));
}

TEST_F(DoorTest, ADirectoryWhereTheDropFileShouldBe) {
  std::filesystem::remove(DropPath());
  std::filesystem::create_directory(DropPath());
  std::optional<ExitReport> exit = Start();
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 0);
  // Not a passing condition, but numbered among them: six waits, then the end.
  std::string log = FrameworkLog();
  EXPECT_NE(log.find("File access error #75\r\n"), std::string::npos) << log;
  EXPECT_EQ(host.sleptMs, 1000 + 6 * 1000 + 989 + 1000);
}

// Before the drop file says otherwise the caller may be on standard input
// and output: told in one line, and the line given back.
TEST_F(DoorTest, StartFailureBeforeTheConfigurationLeavesTheDirectoryAloneAndTellsTheLine) {
  setup.CommandLine = "/N1";
  ASSERT_TRUE(Start().has_value());
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(root));
  EXPECT_TRUE(host.line.openedFossil);
  EXPECT_EQ(host.line.sent, "Program ERROR, please notify the SysOp ...\r\n");
  EXPECT_TRUE(host.line.closed);
}

// A file that stays unavailable tells the caller once, not again at the end.
TEST_F(DoorTest, AStartUpEndTellsTheCallerOnce) {
  std::filesystem::remove(DropPath());
  std::filesystem::create_directory(DropPath());
  ASSERT_TRUE(Start().has_value());
  EXPECT_EQ(host.line.sent, "Program ERROR, please notify the SysOp ...\r\n");
}

// Local mode and a serial device the door has not opened: no line to tell.
void EndsWithTheWrongName(DoorTest& t, const char* port, const char* fossil) {
  t.drop[6] = "Nobody";
  t.drop[9] = port;
  t.drop[12] = fossil;
  t.WriteDrop();
  ASSERT_TRUE(t.Start().has_value());
  EXPECT_NE(t.FrameworkLog().find("Varn PLAYER.DAT Corrupt!!!"), std::string::npos);
  EXPECT_EQ(t.host.line.sent, "");
  EXPECT_EQ(t.host.line.openedPort, -1);
}
TEST_F(DoorTest, AStartUpEndInLocalModeTellsNoLine) { EndsWithTheWrongName(*this, "0", "LOCAL"); }
TEST_F(DoorTest, AStartUpEndBeforeTheSerialDeviceIsOpenedTellsNoLine) { EndsWithTheWrongName(*this, "2", "NO"); }

TEST_F(DoorTest, AFatalEndBeepsAndShowsTheMessageLocally) {
  setup.CommandLine = "/N1";
  std::vector<std::string> shown;
  host.onSleep = [&](FakePlatform& p) { shown.push_back(RowText(p.video, 1)); };
  ASSERT_TRUE(Start().has_value());
  ASSERT_EQ(host.console.tones.size(), 1u);
  EXPECT_EQ(host.console.tones[0], (std::pair<int, int>{3000, 989}));
  ASSERT_EQ(shown.size(), 3u);  // banner, tone, message pause
  EXPECT_EQ(shown[2].rfind("Invalid Path Data on CommandLine!!!, Terminating... ", 0), 0u) << shown[2];
  EXPECT_TRUE(RowText(host.video, 1).find_first_not_of(' ') == std::string::npos);  // cleared at exit
  EXPECT_EQ(host.video.AttrAt(1, 1), 7);
}

}  // namespace
