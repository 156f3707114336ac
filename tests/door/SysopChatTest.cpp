// A chat a watcher opens during a key wait: held there with the caller's
// time paused, the screen given back, and ended by the watcher, the sysop's
// keys or a lost line.
#include <gtest/gtest.h>

#include "DoorTestSupport.h"

namespace {
using namespace doortest;

class SysopChatTest : public DoorTest {
 protected:
  // An ANSI caller on the fake FOSSIL line, 30 minutes, at a prompt.
  void StartAnsiCaller() {
    drop[9] = "1";
    WriteDrop();
    int sleeps = 0;
    host.onSleep = [&sleeps](FakePlatform& p) {
      if (++sleeps == 2) p.line.available += "\x1b[05;12R";  // the banner's sleep first
    };
    ASSERT_FALSE(Start().has_value());
    host.onSleep = nullptr;
    ASSERT_EQ(door.CallerTerminal().AnsiMode, 1);
    door.PrintCoded("|14|Your choice, |12|Bob? ", LineEnd::None);
  }
  // The watcher has asked before the next wait; each sleep from then on
  // runs `step` with its number (1 for the chat's first).
  void ChatAtTheNextWait(std::function<void(FakePlatform&, int)> step) {
    host.chat.wanted = true;
    host.onWait = [step, n = 0](FakePlatform& p) mutable { step(p, ++n); };
  }
  std::string DropLine(int line) const { return SplitCrLf(ReadFile(DropPath())).at(line - 1); }
};

// Ten minutes of chat, one a sleep: neither the minutes left nor the
// keyboard time-out move; both sides' lines reach the caller's screen, less
// what no terminal should get; the wait then goes on at the same prompt.
TEST_F(SysopChatTest, TimeStandsStillAndTheScreenComesBack) {
  StartAnsiCaller();
  const VideoMemory before = host.video;
  const ScreenPosition cursor = door.CallerTerminal().Screen.Cursor();
  size_t sentBefore = 0;
  std::string statusDuringChat;
  ChatAtTheNextWait([&](FakePlatform& p, int sleep) {
    if (sleep == 1) {
      sentBefore = p.line.sent.size();
      for (const char* key : {"h", "i", "\x07", "\r"}) p.chat.keys.push_back(key);
      p.line.available += "yo\x1b[31m\x07!\r";
    }
    if (sleep == 5) statusDuringChat = RowText(p.video, 25);
    if (sleep == 10) p.chat.keys.push_back("\x1b");
    if (sleep == 11) p.line.Type("x");
  });
  std::optional<ExitReport> exit = Run([&] { EXPECT_EQ(door.GetKey(), KeyPress::Character('x')); });
  ASSERT_FALSE(exit.has_value());

  EXPECT_GE(host.clock.SteadyMilliseconds(), 10 * 60000);
  EXPECT_EQ(door.TimeLeft(), 30);
  EXPECT_NE(statusDuringChat.find("Chat with the SysOp: time paused"), std::string::npos) << statusDuringChat;
  EXPECT_NE(statusDuringChat.find("TimeLeft: 30"), std::string::npos) << statusDuringChat;
  EXPECT_EQ(host.chat.endedByDoor, 1);
  const std::string chatBytes = host.line.sent.substr(sentBefore);
  EXPECT_NE(chatBytes.find("SysOp: hi"), std::string::npos);
  EXPECT_NE(chatBytes.find("You: yo!"), std::string::npos);
  EXPECT_EQ(chatBytes.find('\x07'), std::string::npos);
  EXPECT_EQ(chatBytes.find("[31m"), std::string::npos);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(RowText(host.video, row), RowText(before, row)) << "row " << row;
  EXPECT_EQ(std::equal(host.video.Bytes.begin(), host.video.Bytes.begin() + VideoMemory::Offset(25, 1),
                       before.Bytes.begin()),
            true)
      << "an attribute differs";
  EXPECT_EQ(door.CallerTerminal().Screen.Cursor().Row, cursor.Row);
  EXPECT_EQ(door.CallerTerminal().Screen.Cursor().Column, cursor.Column);
  EXPECT_NE(RowText(host.video, 25).find("Tam's Pawn Shop  v1.0"), std::string::npos) << RowText(host.video, 25);

  // The count goes on from where it stood.
  host.clock.AdvanceMs(3 * 60000);
  door.UpdateTimeLeft();
  EXPECT_EQ(door.TimeLeft(), 27);
}

TEST_F(SysopChatTest, ALostLineDuringAChatEndsTheVisitWithTheRecordSaved) {
  StartAnsiCaller();
  door.Player().GoldInBank += 250;
  ChatAtTheNextWait([](FakePlatform& p, int sleep) {
    if (sleep == 3) p.line.DropCarrier();
  });
  std::optional<ExitReport> exit = Run([&] { return door.GetKey(); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 1);
  EXPECT_EQ(files.ReadPlayer(1).GoldInBank, DoorFixture::MakePlayer("Bob", "Bob the Caller").GoldInBank + 250);
  EXPECT_EQ(DropLine(5), "30");
  EXPECT_NE(FrameworkLog().find("Carrier Lost!!, Terminating..."), std::string::npos) << FrameworkLog();
}

// F1 to F4 still act: from the local keyboard and the other watchers, and
// from the chatting watcher, whose function keys are no text.
TEST_F(SysopChatTest, TheSysopsKeysActDuringAChat) {
  StartAnsiCaller();
  ChatAtTheNextWait([](FakePlatform& p, int sleep) {
    if (sleep == 1) p.console.PressF(1);
    if (sleep == 2) p.chat.keys.push_back(std::string{'\0', 59});  // F1
    if (sleep == 3) p.console.PressF(3);
  });
  std::optional<ExitReport> exit = Run([&] { return door.GetKey(); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 1);
  EXPECT_EQ(DropLine(5), "40");
  EXPECT_NE(host.line.sent.find("The SysOp is Returning you to VARN!!"), std::string::npos);
}

// Without ANSI the caller's screen could not be drawn again: the watcher is
// told, and the wait goes on as if nothing was asked.
TEST_F(SysopChatTest, APlainTextCallerIsNotChattedWith) {
  UseRemoteLine();
  ASSERT_FALSE(Start().has_value());
  ASSERT_EQ(door.CallerTerminal().AnsiMode, 0);
  ChatAtTheNextWait([](FakePlatform& p, int sleep) {
    if (sleep == 1) p.line.Type("x");
  });
  std::optional<ExitReport> exit = Run([&] { EXPECT_EQ(door.GetKey(), KeyPress::Character('x')); });
  ASSERT_FALSE(exit.has_value());
  EXPECT_EQ(host.chat.refusal, "the caller's terminal takes no ANSI: no chat can be drawn on it");
  EXPECT_FALSE(host.chat.wanted);
}

}  // namespace
