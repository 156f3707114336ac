// A whole visit on a terminal that does not home the cursor when it clears
// (tmux, like xterm): the door on a tmux pane's pty in FOSSIL mode, and
// pawnshop-admin watch beside it showing the local screen. Each screen must
// stand on the caller's terminal where it stands on the local screen, glyph
// for glyph: tmux reads UTF-8, and the door's probe finds that out.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "PtyProcess.h"
#include "ShopWorld.h"
#include "TmuxPanes.h"

namespace {

using namespace std::chrono;

constexpr int kCallerRows = 24;  // row 25 is the sysop's status line

std::vector<std::string> TopRows(TmuxPanes& panes, const std::string& pane) {
  std::vector<std::string> lines = panes.Lines(pane);
  lines.resize(kCallerRows);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += std::to_string(i + 1) + "|" + lines[i] + "\n";
  return text;
}

// One step of the visit: the keys typed (tmux key names), then the text
// that shows the next screen is there.
struct Step {
  const char* Keys;
  const char* Shows;
};

TEST(ScreensInPlace, EachScreenOfAVisitStandsWhereTheLocalScreenHasIt) {
  if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  ShopWorld world;
  TmuxPanes panes;
  std::vector<std::string> door = {PawnshopBinary()};
  for (const std::string& a : world.fixture.Args(1)) door.push_back(a);
  panes.Start("caller", door, 80, 25);
  ASSERT_TRUE(panes.WaitForText("caller", "Press any key to continue")) << panes.Text("caller");
  panes.Start("sysop", {AdminBinary(), "watch", world.fixture.DoorDir, "1"}, 80, 26);

  const Step steps[] = {
      {"", "Press any key to continue"},
      {"Space", "eturn to VARN"},
      {"l", "Here is my current inventory."},
      {"Space", "eturn to VARN"},
      {"v", "Player Statistics for"},
      {"Space", "eturn to VARN"},
      {"g", "Tam's Bank"},
      {"d", "How much to deposit?"},
      {"1", "1"},
      {"0", "10"},
      {"Enter", "Gold in Bank:"},
      {"r", "eturn to VARN"},
      {"t", "Press any key to continue"},
      {"Space", "Thanks I will try it out."},
      {"Space", "eturn to VARN"},
      {"r", "Pausing for five seconds"},
  };
  bool sawShades = false;
  for (const Step& step : steps) {
    if (*step.Keys) panes.Keys("caller", step.Keys);
    ASSERT_TRUE(panes.WaitForText("caller", step.Shows)) << step.Keys << "\n" << panes.Text("caller");
    std::vector<std::string> caller, local;
    auto end = steady_clock::now() + seconds(10);
    do {
      std::this_thread::sleep_for(milliseconds(50));
      caller = TopRows(panes, "caller");
      local = TopRows(panes, "sysop");
    } while (caller != local && steady_clock::now() < end);
    ASSERT_EQ(Joined(caller), Joined(local)) << "after " << step.Keys << ", waiting for " << step.Shows;
    const std::string shown = Joined(caller);
    EXPECT_EQ(shown.find("\xef\xbf\xbd"), std::string::npos) << "a replacement character\n" << shown;
    sawShades = sawShades || shown.find("░▒▓██") != std::string::npos;
  }
  EXPECT_EQ(panes.WaitExit("caller", seconds(20)), std::optional<int>(0)) << panes.Text("caller");
  EXPECT_TRUE(sawShades) << "the tip's banner was not drawn in its four shades";
}

}  // namespace
