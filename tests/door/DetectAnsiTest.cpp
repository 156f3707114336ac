// The port's opening and the probe of the caller's terminal.
#include <gtest/gtest.h>

#include "DoorTestSupport.h"
#include "term/LocalScreen.h"

namespace {
using namespace doortest;
using namespace std::string_literals;

// An ANSI caller's probe with PAWNSHOP_CHARSET unset: the shade B0 in UTF-8
// from the row's start, concealed black on black, the colours reset, the
// cursor request, blanks over the shade.
constexpr char kCharsetProbe[] = "\x1b[0;8;30;40m\r\xe2\x96\x91\x1b[0m\x1b[6n\r   \r";

class RemoteStartTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    drop[9] = "1";
    WriteDrop();
  }
  // The terminal's answer arrives during the probe's `second` (1 to 3).
  void AnswerInSecond(int second) {
    host.onSleep = [this, second](FakePlatform& p) {
      if (++sleeps == second + 1) p.line.available += "\x1b[05;12R";  // the banner's sleep first
    };
  }
  int sleeps = 0;
};

TEST_F(RemoteStartTest, AnsweringTerminalGetsTheSetUpAndKeepsAnsi) {
  AnswerInSecond(1);
  ASSERT_FALSE(Start().has_value());
  EXPECT_EQ(door.CallerTerminal().AnsiMode, 1);
  EXPECT_EQ(host.line.sent.rfind(kCharsetProbe + "\x1b[1;24r\x1b[?6h"s, 0), 0u);
  EXPECT_TRUE(host.console.tones.empty());
  EXPECT_EQ(host.sleptMs, 2000);
  // The reset to white on black, then the clearing.
  EXPECT_NE(host.line.sent.find("\x1b[0;40;37m\x1b[2J\x1b[H"), std::string::npos);
  EXPECT_EQ(host.console.activatedFor, CallerLine::Fossil);
}

// The probe on a CP437 terminal fed its UTF-8 bytes (as under a host that
// translates the door's bytes as CP437): the project's own screen model,
// byte by byte, never shows a glyph that stands out from its background,
// the three cells still move the cursor to column 4 for the report, and
// the colours are the terminal's own again before it.
TEST_F(RemoteStartTest, TheProbeIsUnseenWhateverTheTerminalMakesOfIt) {
  struct Quiet : LocalScreenHost {
    void SendToCaller(std::string_view) override {}
    void Tone(int, int) override {}
  } quiet;
  VideoMemory video;
  LocalScreen screen(video, quiet);
  screen.Prepare();
  screen.ClearWindow();
  AnswerInSecond(1);
  ASSERT_FALSE(Start().has_value());
  const std::string probe = host.line.sent.substr(0, host.line.sent.find("\x1b[1;24r"));
  ASSERT_NE(probe.find("\x1b[6n"), std::string::npos);
  auto visibleCells = [&] {
    std::string shown;
    for (int row = 1; row <= 24; ++row)
      for (int column = 1; column <= VideoMemory::Columns; ++column) {
        const uint8_t ch = video.CharAt(row, column), attr = video.AttrAt(row, column);
        if (ch != ' ' && ch != 0 && (attr & 0x0F) != ((attr >> 4) & 0x07)) shown += static_cast<char>(ch);
      }
    return shown;
  };
  const size_t request = probe.find("\x1b[6n");
  for (size_t i = 0; i < probe.size(); ++i) {
    screen.LocalPutChar(static_cast<uint8_t>(probe[i]));
    EXPECT_EQ(visibleCells(), "") << "after byte " << i;
    if (i == request) {
      EXPECT_EQ(screen.Cursor().Column, 4);  // where the request is answered
    }
  }
  EXPECT_EQ(video.CharAt(1, 2), ' ');
  EXPECT_EQ(video.AttrAt(1, 2), 7);  // blanked in the plain colours
  EXPECT_EQ(screen.Cursor().Column, 1);
}

TEST_F(RemoteStartTest, AnswerInTheSecondSecondStillCounts) {
  AnswerInSecond(2);
  ASSERT_FALSE(Start().has_value());
  EXPECT_EQ(door.CallerTerminal().AnsiMode, 1);
  EXPECT_EQ(host.sleptMs, 3000);
}

TEST_F(RemoteStartTest, SilentTerminalBeepsAndGetsPlainText) {
  ASSERT_FALSE(Start().has_value());
  EXPECT_EQ(door.CallerTerminal().AnsiMode, 0);
  EXPECT_EQ(host.console.tones, (std::vector<std::pair<int, int>>{{3000, 495}}));
  EXPECT_EQ(host.line.sent, kCharsetProbe + "\f"s);
  EXPECT_EQ(host.sleptMs, 1000 + 3000 + 495);
}

TEST_F(RemoteStartTest, AnswerOnlyInTheThirdSecondIsNotLookedAt) {
  AnswerInSecond(3);
  ASSERT_FALSE(Start().has_value());
  EXPECT_EQ(door.CallerTerminal().AnsiMode, 0);
  EXPECT_EQ(host.console.tones.size(), 1u);
}

TEST_F(RemoteStartTest, PlainCallerStaysPlainWhenTheTerminalAnswers) {
  drop[2] = "1";
  WriteDrop();
  AnswerInSecond(1);
  ASSERT_FALSE(Start().has_value());
  EXPECT_EQ(door.CallerTerminal().AnsiMode, 0);
  EXPECT_EQ(host.line.sent, "\x1b[6n\x1b[1;24r\x1b[?6h\f");
}

// What the probe sends and what it settles, for each PAWNSHOP_CHARSET, drop
// file and answer; then what the caller gets for a full block (CP437 DB).
struct CharsetCase {
  const char* Title;
  CharsetChoice Choice;
  const char* AnsiLevel;
  std::string Answer;  // in the probe's first second
  std::string Probe;
  Charset Settled;
  std::string Block;
};

void PrintTo(const CharsetCase& c, std::ostream* os) { *os << c.Title; }

class CharsetProbeTest : public RemoteStartTest, public ::testing::WithParamInterface<CharsetCase> {};

TEST_P(CharsetProbeTest, SettlesTheCallersCharacterSet) {
  const CharsetCase& c = GetParam();
  drop[2] = c.AnsiLevel;
  WriteDrop();
  setup.Charset = c.Choice;
  host.onSleep = [&](FakePlatform& p) {
    if (++sleeps == 2) p.line.available += c.Answer;  // the banner's sleep first
  };
  ASSERT_FALSE(Start().has_value());
  EXPECT_EQ(host.line.sent.substr(0, c.Probe.size()), c.Probe);
  EXPECT_EQ(door.CallerTerminal().Caller.InUse(), c.Settled);
  host.line.sent.clear();
  door.PrintInColor(0, 0, 0, "\xdb", LineEnd::None);
  EXPECT_EQ(host.line.sent, c.Block);
  EXPECT_EQ(host.video.CharAt(1, 1), 0xdb) << "the local screen keeps CP437";
}

const std::string kBareProbe = "\x1b[6n";

INSTANTIATE_TEST_SUITE_P(
    Answers, CharsetProbeTest,
    ::testing::Values(
        CharsetCase{"OneCellIsUtf8", CharsetChoice::Auto, "3", "\x1b[5;2R", kCharsetProbe, Charset::Utf8, "█"},
        CharsetCase{"AWideCellIsUtf8", CharsetChoice::Auto, "3", "\x1b[5;3R", kCharsetProbe, Charset::Utf8, "█"},
        CharsetCase{"ThreeCellsAreCp437", CharsetChoice::Auto, "3", "\x1b[5;4R", kCharsetProbe, Charset::Cp437, "\xdb"},
        CharsetCase{"AnotherColumnIsCp437", CharsetChoice::Auto, "3", "\x1b[05;12R", kCharsetProbe, Charset::Cp437, "\xdb"},
        CharsetCase{"AnAnswerWithoutReportIsCp437", CharsetChoice::Auto, "3", "\x1b[2", kCharsetProbe, Charset::Cp437, "\xdb"},
        CharsetCase{"AReportAfterTypedKeys", CharsetChoice::Auto, "3", "x\x1b[A\x1b[1;2R", kCharsetProbe, Charset::Utf8, "█"},
        CharsetCase{"NoAnswerIsPlainCp437", CharsetChoice::Auto, "3", "", kCharsetProbe, Charset::Cp437, "\xdb"},
        CharsetCase{"APlainTextCallerIsNotAsked", CharsetChoice::Auto, "1", "\x1b[5;2R", kBareProbe, Charset::Cp437, "\xdb"},
        CharsetCase{"Utf8AsksNothing", CharsetChoice::Utf8, "3", "\x1b[5;4R", kBareProbe, Charset::Utf8, "█"},
        CharsetCase{"Utf8ForAPlainTextCallerToo", CharsetChoice::Utf8, "1", "", kBareProbe, Charset::Utf8, "█"},
        CharsetCase{"Cp437AsksNothing", CharsetChoice::Cp437, "3", "\x1b[5;2R", kBareProbe, Charset::Cp437, "\xdb"}),
    [](const ::testing::TestParamInfo<CharsetCase>& info) { return std::string(info.param.Title); });

// Every way out that still has a line gives the caller's terminal back its
// whole screen and origin mode, after the visit's last byte and only then.
struct WayOut {
  const char* Name;
  // How the visit ends: the shop's own way out, or Ended when the door met the end.
  std::function<Visit(Door&, FakePlatform&)> Take;
  // What follows the resets: the cursor back on the row below the last text.
  const char* Cursor;
};

// The door met the end: the step says so, and so does the visit.
Visit EndedBy(Visit visit) {
  EXPECT_EQ(visit, Visit::Ended);
  return Visit::Ended;
}

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.Name; }

class WayOutTest : public RemoteStartTest, public ::testing::WithParamInterface<WayOut> {};

constexpr char kTerminalReset[] = "\x1b[?6l\x1b[r";

// Then the cursor goes back below the door's last text, which the resets
// homed it away from.
TEST_P(WayOutTest, ResetsTheScrollingRegionAndOriginModeLast) {
  AnswerInSecond(1);
  ASSERT_FALSE(Start().has_value());
  door.RunVisit([&] {
    Visit visit = GetParam().Take(door, host);
    EXPECT_EQ(visit == Visit::Ended, EndRecorded());
    return visit;
  });
  const std::string& sent = host.line.sent;
  const std::string last = kTerminalReset + std::string(GetParam().Cursor);
  ASSERT_GE(sent.size(), last.size());
  EXPECT_EQ(sent.find(kTerminalReset), sent.size() - last.size()) << ::testing::PrintToString(sent);
  EXPECT_TRUE(sent.ends_with(last)) << ::testing::PrintToString(sent);
  EXPECT_TRUE(host.line.closed);
}

// A terminal that never got the set-up gets no reset either.
TEST_F(RemoteStartTest, ASilentTerminalGetsNoReset) {
  ASSERT_FALSE(Start().has_value());
  ASSERT_TRUE(Exit(WriteBack::CallerData).has_value());
  EXPECT_EQ(host.line.sent, kCharsetProbe + "\f"s);
}

INSTANTIATE_TEST_SUITE_P(
    Exits, WayOutTest,
    ::testing::Values(
        // The shop's visit ends its own way; the top of the program then writes back.
        WayOut{"Leaving", [](Door&, FakePlatform&) { return Visit::LeaveShop; }, "\x1b[1;1H"},
        WayOut{"LeavingAfterLines",
               [](Door& d, FakePlatform&) {
                 for (int i = 0; i < 5; ++i) d.PrintInColor(7, 0, 0, "a line", LineEnd::NewLine);
                 return Visit::LeaveShop;
               },
               "\x1b[6;1H"},
        WayOut{"LeavingAtAPrompt",
               [](Door& d, FakePlatform&) {
                 d.PrintInColor(7, 0, 0, "Buy it? ", LineEnd::None);
                 return Visit::LeaveShop;
               },
               "\x1b[1;1H\r\n"},
        WayOut{"AFatalError",
               [](Door& d, FakePlatform&) {
                 return EndedBy(d.RunStep(ProgramStep, [] { throw RuntimeError(ErrorNumber::DeviceIoError); }).Flow());
               },
               "\x1b[2;1H"},
        WayOut{"TimeExpired",
               [](Door& d, FakePlatform&) { return EndedBy(d.TimeLimitExit(TimeLimit::Expired)); }, "\x1b[2;1H"},
        WayOut{"TheSysopsF3",
               [](Door& d, FakePlatform& p) {
                 p.console.PressF(3);
                 return EndedBy(d.GetKey().Flow());
               },
               "\x1b[2;1H"},
        WayOut{"TheSysopsF4",
               [](Door& d, FakePlatform& p) {
                 p.console.PressF(4);
                 return EndedBy(d.GetKey().Flow());
               },
               "\x1b[1;1H"}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return std::string(info.param.Name); });

TEST_F(RemoteStartTest, FossilPortTakesItsOwnSpeedAndNoHandshake) {
  drop[10] = "19200";
  drop[11] = "57600";
  WriteDrop();
  setup.CommandLine += " /HS2";
  ASSERT_FALSE(Start().has_value());
  EXPECT_EQ(host.line.openedPort, 1);
  EXPECT_EQ(host.line.openedBaud, 0);  // the override's 57600 is above 38400
  EXPECT_EQ(host.line.openedFlow, 0);
  EXPECT_TRUE(host.line.openedFossil);
  ASSERT_TRUE(door.OpenedPort().has_value());
  EXPECT_EQ(door.OpenedPort()->Irq, 0x1954);
}

TEST_F(RemoteStartTest, DirectPortTakesTheConfiguredValues) {
  drop[10] = "19200";
  drop[12] = "UART";
  WriteDrop();
  WriteConfig({gameDir, doorDir, "3", "4", "5", "6", "4"});
  setup.CommandLine += " /HS2";
  ASSERT_FALSE(Start().has_value());
  EXPECT_EQ(host.line.openedBaud, 19200);
  EXPECT_EQ(host.line.openedFlow, 2);
  EXPECT_FALSE(host.line.openedFossil);
  ASSERT_TRUE(door.OpenedPort().has_value());
  EXPECT_EQ(door.OpenedPort()->Irq, 4);
}

}  // namespace
