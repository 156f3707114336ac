// The terminal's wiring: what the local screen sends out goes where it must.
#include "term/Terminal.h"

#include <gtest/gtest.h>

#include "TermTestSupport.h"

namespace {

struct IdleClient : KeyWaitClient {
  void WaitBegins() override {}
  Visit WaitPass() override { return Visit::Stay; }
  Visit FunctionKey(int) override { return Visit::Stay; }
  // Nothing ever changes for this client, so it reports a full minute.
  int MillisecondsToNextChange() override { return 60000; }
};

class TerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    int16_t status = 0;
    platform.line.OpenPort(1, status, 8, 0, 38400, 0, true);
    term.Screen.Prepare();
  }
  FakePlatform platform;
  IdleClient client;
  // Declared last because it is constructed from platform and client, which must already exist.
  Terminal term{platform, client};
};

TEST_F(TerminalTest, BellSoundsOnTheConsoleAndWaitsItsLength) {
  term.Screen.LocalWrite("\a");
  EXPECT_EQ(platform.console.tones, (std::vector<std::pair<int, int>>{{3140, 69}}));
  // The bell holds the caller up for the tone's full 69 ms, and no BEL byte reaches the line.
  EXPECT_EQ(platform.sleptMs, 69);
  EXPECT_EQ(platform.line.sent, "");
}

TEST_F(TerminalTest, CursorReportGoesOnTheLine) {
  // Moves to row 3, column 7, then asks for the position; the reply pads both numbers to two
  // digits.
  term.Screen.LocalWrite(Esc("[3;7H") + Esc("[6n"));
  EXPECT_EQ(platform.line.sent, "\x1b[03;07R");
}

TEST_F(TerminalTest, OutputFollowsTheAnsiFlag) {
  term.Output.SetColor(9, 0, 0);
  EXPECT_EQ(platform.line.sent, "");
  term.AnsiMode = 1;
  term.Output.SetColor(9, 0, 0);
  // Colour 9 is 8 + 1: the bright bit gives "1", and PC blue, 1, becomes ANSI blue, 34.
  EXPECT_EQ(platform.line.sent, "\x1b[1;34m");
  EXPECT_EQ(NextGlyphAttribute(term.Screen, platform.video), 9);
}

}  // namespace
