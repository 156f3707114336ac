// The sysop's chat with the caller from pawnshop-admin watch: the door on a
// tmux pane's pty (the caller's terminal) or on a plain pty, the watchers in
// panes beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "CallerSession.h"
#include "ShopWorld.h"
#include "TmuxPanes.h"

namespace {

using namespace std::chrono;

constexpr int kCallerRows = 24;  // row 25 is the sysop's
constexpr const char* kChatTitle = "Chat with the SysOp - your time is paused";
constexpr const char* kPausedStatus = "Chat with the SysOp: time paused";

std::vector<std::string> WatchWords(const DoorFixture& fixture) {
  return {AdminBinary(), "watch", fixture.DoorDir, "1"};
}

// One cell as the terminal shows it: its byte (a UTF-8 glyph spans
// several), and the colours in force. A blank shows only its background.
struct Cell {
  char Byte = ' ';
  int Foreground = -1, Background = -1;  // -1: the terminal's default
  bool Bold = false, Blink = false;
  bool operator==(const Cell& other) const {
    if (Byte != other.Byte || Background != other.Background) return false;
    return Byte == ' ' || (Foreground == other.Foreground && Bold == other.Bold && Blink == other.Blink);
  }
};

void ApplyRendition(Cell& pen, const std::string& parameters) {
  size_t at = 0;
  do {
    size_t end = parameters.find(';', at);
    int value = std::atoi(parameters.substr(at, end - at).c_str());
    if (value == 0) pen = Cell{};
    else if (value == 1) pen.Bold = true;
    else if (value == 5) pen.Blink = true;
    else if (value == 22) pen.Bold = false;
    else if (value >= 30 && value <= 37) pen.Foreground = value - 30;
    else if (value == 39) pen.Foreground = -1;
    else if (value >= 40 && value <= 47) pen.Background = value - 40;
    else if (value == 49) pen.Background = -1;
    at = end == std::string::npos ? end : end + 1;
  } while (at != std::string::npos);
}

// The caller's 24 rows as cells, from tmux's lines with their attribute
// sequences; a row's trailing blanks on the default background left out.
std::vector<std::vector<Cell>> CallerRows(TmuxPanes& panes, const std::string& pane) {
  std::vector<std::string> lines = panes.Lines(pane, true);
  lines.resize(kCallerRows);
  std::vector<std::vector<Cell>> rows;
  Cell pen;
  for (const std::string& line : lines) {
    std::vector<Cell> row;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        size_t end = line.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
        if (end == std::string::npos) break;
        if (line[end] == 'm') ApplyRendition(pen, line.substr(i + 2, end - i - 2));
        i = end;
        continue;
      }
      Cell cell = pen;
      cell.Byte = line[i];
      row.push_back(cell);
    }
    while (!row.empty() && row.back() == Cell{}) row.pop_back();
    rows.push_back(row);
  }
  return rows;
}

std::string Joined(const std::vector<std::vector<Cell>>& rows) {
  std::string text;
  for (size_t i = 0; i < rows.size(); ++i) {
    text += std::to_string(i + 1) + "|";
    for (const Cell& cell : rows[i]) text += cell.Byte;
    text += "\n";
  }
  return text;
}

// Until the pane's rows are `expected` again (tmux draws in its own time).
bool ComesBackTo(TmuxPanes& panes, const std::string& pane, const std::vector<std::vector<Cell>>& expected) {
  auto end = steady_clock::now() + seconds(15);
  while (CallerRows(panes, pane) != expected && steady_clock::now() < end) std::this_thread::sleep_for(milliseconds(100));
  return CallerRows(panes, pane) == expected;
}

std::string Row(TmuxPanes& panes, const std::string& pane, int row) {
  std::vector<std::string> lines = panes.Lines(pane);
  return static_cast<int>(lines.size()) >= row ? lines[row - 1] : std::string();
}

class Chat : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  }
  ShopWorld world;
  DoorFixture& fixture = world.fixture;
};

// Opened at the bank's amount prompt with "12" typed: lines go both ways,
// the caller's escape sequences never reach the sysop, a second watcher
// sees it but may not chat too, and once it ends both screens are as they
// were, cell for cell, and the caller finishes the amount.
TEST_F(Chat, OpenedAndClosedFromWatchLeavesTheCallersScreenAsItWas) {
  TmuxPanes panes;
  std::vector<std::string> door = {PawnshopBinary()};
  for (const std::string& a : fixture.Args(1)) door.push_back(a);
  panes.Start("caller", door, 80, 25);
  ASSERT_TRUE(panes.WaitForText("caller", "Press any key to continue")) << panes.Text("caller");
  panes.Start("sysop", WatchWords(fixture), 80, 26);
  panes.Start("other", WatchWords(fixture), 80, 26);
  // To the bank's amount, two digits of it typed.
  for (auto [keys, shows] : {std::pair{"Space", "eturn to VARN"}, {"g", "Tam's Bank"}, {"d", "How much to deposit?"}}) {
    panes.Keys("caller", keys);
    ASSERT_TRUE(panes.WaitForText("caller", shows)) << panes.Text("caller");
  }
  panes.Keys("caller", "12");
  ASSERT_TRUE(panes.WaitForText("sysop", "(1 for all)\n12")) << panes.Text("sysop");
  ASSERT_TRUE(panes.WaitForText("other", "(1 for all)\n12")) << panes.Text("other");
  std::this_thread::sleep_for(milliseconds(300));
  const std::vector<std::vector<Cell>> callerBefore = CallerRows(panes, "caller");
  const std::vector<std::vector<Cell>> sysopBefore = CallerRows(panes, "sysop");
  const std::string keysLine = "F1 +5 min  F2 -5 min  F3 back to VARN  F4 hang up  Ctrl-T chat  Ctrl-] detach";
  EXPECT_NE(Row(panes, "sysop", 26).find(keysLine), std::string::npos) << panes.Text("sysop");
  // With no line to spare, Ctrl-K shows the keys over the top row and takes them away.
  panes.Start("exact", WatchWords(fixture), 80, 25);
  ASSERT_TRUE(panes.WaitForText("exact", "(1 for all)\n12")) << panes.Text("exact");
  EXPECT_EQ(panes.Text("exact").find(keysLine), std::string::npos) << panes.Text("exact");
  panes.Keys("exact", "C-k");
  auto keysOnTop = [&](const std::string&) { return Row(panes, "exact", 1).find(keysLine) != std::string::npos; };
  EXPECT_TRUE(panes.WaitFor("exact", keysOnTop)) << panes.Text("exact");
  panes.Keys("exact", "C-k");
  auto noKeys = [&](const std::string& shown) { return shown.find(keysLine) == std::string::npos; };
  EXPECT_TRUE(panes.WaitFor("exact", noKeys)) << panes.Text("exact");
  panes.Keys("exact", "C-]");
  EXPECT_EQ(panes.WaitExit("exact"), std::optional<int>(0)) << panes.Text("exact");

  panes.Keys("sysop", "C-t");
  ASSERT_TRUE(panes.WaitForText("caller", kChatTitle)) << panes.Text("caller");
  ASSERT_TRUE(panes.WaitForText("sysop", kPausedStatus)) << panes.Text("sysop");
  EXPECT_TRUE(panes.WaitForText("sysop", "chatting with the caller: Enter sends a line")) << panes.Text("sysop");
  EXPECT_TRUE(panes.WaitForText("other", "another watcher is chatting with the caller")) << panes.Text("other");
  panes.Keys("other", "C-t");
  EXPECT_TRUE(panes.WaitForText("other", "one chat at a time")) << panes.Text("other");

  panes.Keys("sysop", "Hello Bob");
  panes.Keys("sysop", "Enter");
  ASSERT_TRUE(panes.WaitForText("caller", "SysOp: Hello Bob")) << panes.Text("caller");
  // A colour sequence and a bell typed amid the caller's line are no text.
  panes.Keys("caller", "hi");
  panes.Keys("caller", "\x1b[31m");
  panes.Keys("caller", "C-g");
  panes.Keys("caller", "!");
  panes.Keys("caller", "Enter");
  ASSERT_TRUE(panes.WaitForText("sysop", "You: hi!")) << panes.Text("sysop");
  EXPECT_TRUE(panes.WaitForText("other", "You: hi!")) << panes.Text("other");
  EXPECT_EQ(panes.Text("sysop").find("[31m"), std::string::npos) << panes.Text("sysop");
  EXPECT_NE(panes.Text("caller").find("You: hi!"), std::string::npos) << panes.Text("caller");

  panes.Keys("sysop", "Escape");
  EXPECT_TRUE(ComesBackTo(panes, "caller", callerBefore))
      << "before:\n" << Joined(callerBefore) << "after:\n" << Joined(CallerRows(panes, "caller"));
  EXPECT_TRUE(ComesBackTo(panes, "sysop", sysopBefore))
      << "before:\n" << Joined(sysopBefore) << "after:\n" << Joined(CallerRows(panes, "sysop"));
  EXPECT_TRUE(panes.WaitFor("sysop", [](const std::string& shown) {
    return shown.find(kPausedStatus) == std::string::npos && shown.find("Ctrl-T chat") != std::string::npos;
  })) << panes.Text("sysop");
  EXPECT_TRUE(panes.WaitForText("other", "Ctrl-T chat")) << panes.Text("other");

  // The same prompt: the amount goes on from "12".
  panes.Keys("caller", "5");
  panes.Keys("caller", "Enter");
  ASSERT_TRUE(panes.WaitForText("caller", "Gold in Bank:")) << panes.Text("caller");
  panes.Keys("caller", "r");
  ASSERT_TRUE(panes.WaitForText("caller", "eturn to VARN")) << panes.Text("caller");
  panes.Keys("caller", "r");
  EXPECT_EQ(panes.WaitExit("caller", seconds(20)), std::optional<int>(0)) << panes.Text("caller");
  PlayerRecord after = fixture.ReadPlayer(ShopWorld::CallerRecord);
  EXPECT_EQ(after.GoldInBank, world.before.GoldInBank + 125);
  EXPECT_EQ(after.GoldOnHand, world.before.GoldOnHand - 125);
}

// Over a minute of chat: the minutes left stand still, and so does the
// keyboard time-out's count. The chat starts well inside a minute of the
// clock, so no minute turns between the looks outside it.
TEST_F(Chat, TheCallersTimeStandsStillForOverAMinuteOfChat) {
  CallerSession caller(fixture);
  ASSERT_TRUE(caller.EnterShop());
  TmuxPanes panes;
  panes.Start("sysop", WatchWords(fixture), 80, 26);
  ASSERT_TRUE(panes.WaitForText("sysop", "TimeLeft:")) << panes.Text("sysop");
  for (;;) {
    int second = static_cast<int>(std::time(nullptr) % 60);
    if (second >= 2 && second <= 40) break;
    std::this_thread::sleep_for(milliseconds(250));
  }
  std::this_thread::sleep_for(milliseconds(200));
  std::string status = Row(panes, "sysop", 25);
  size_t at = status.find("TimeLeft:");
  ASSERT_NE(at, std::string::npos) << status;
  const std::string left = status.substr(at);

  panes.Keys("sysop", "C-t");
  ASSERT_TRUE(caller.Expect(kChatTitle));
  ASSERT_TRUE(panes.WaitForText("sysop", kPausedStatus)) << panes.Text("sysop");
  EXPECT_NE(Row(panes, "sysop", 25).find(left), std::string::npos) << Row(panes, "sysop", 25);
  std::this_thread::sleep_for(seconds(62));
  EXPECT_NE(Row(panes, "sysop", 25).find(left), std::string::npos) << Row(panes, "sysop", 25);
  EXPECT_NE(Row(panes, "sysop", 25).find(kPausedStatus), std::string::npos) << Row(panes, "sysop", 25);

  panes.Keys("sysop", "Escape");
  ASSERT_TRUE(panes.WaitForText("sysop", "Tam's Pawn Shop  v1.0")) << panes.Text("sysop");
  EXPECT_NE(Row(panes, "sysop", 25).find(left), std::string::npos) << Row(panes, "sysop", 25);
  caller.process->Send("l");
  ASSERT_TRUE(caller.Expect("Here is my current inventory."));
  ASSERT_TRUE(caller.Answer("Press any key to continue", " "));
  ASSERT_TRUE(caller.Expect("eturn to VARN"));
  ASSERT_TRUE(caller.LeaveShop());
  EXPECT_EQ("TimeLeft: " + fixture.ReadLines(world.DropFile()).at(4), left);
}

// The caller hangs up in the middle of a chat: the visit ends as any lost
// line ends it, the changes of the visit saved, and the watchers told.
TEST_F(Chat, AHangUpDuringAChatSavesTheRecord) {
  CallerSession caller(fixture);
  ASSERT_TRUE(caller.EnterShop());
  ASSERT_TRUE(caller.Deposit("250"));
  TmuxPanes panes;
  panes.Start("sysop", WatchWords(fixture), 80, 26);
  ASSERT_TRUE(panes.WaitForText("sysop", "eturn to VARN")) << panes.Text("sysop");
  panes.Keys("sysop", "C-t");
  ASSERT_TRUE(caller.Expect(kChatTitle));
  panes.Keys("sysop", "still there?");
  panes.Keys("sysop", "Enter");
  ASSERT_TRUE(caller.Expect("still there?"));
  caller.process->HangUp();
  EXPECT_EQ(caller.WaitExit(), std::optional<int>(0));

  EXPECT_EQ(fixture.ReadPlayer(ShopWorld::CallerRecord).GoldInBank, world.before.GoldInBank + 250);
  world.ExpectDropFileRewritten();
  EXPECT_EQ(world.LastLogMessage(), "Carrier Lost!!, Terminating...");
  EXPECT_EQ(panes.WaitExit("sysop"), std::optional<int>(0)) << panes.Text("sysop");
  EXPECT_NE(panes.Text("sysop").find("node 1 has ended"), std::string::npos) << panes.Text("sysop");
}

}  // namespace
