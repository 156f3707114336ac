#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include "PtyPair.h"
#include "ReadyChild.h"
#include "platform/CursesConsole.h"
#include "platform/TerminationSignals.h"

namespace {

char32_t TestGlyphs(uint8_t b) {
  switch (b) {
    case 0xB0: return U'\u2591';
    case 0xDB: return U'\u2588';
  }
  return b < 0x80 ? b : U'?';
}

const std::string kLightShade = "\xE2\x96\x91";  // U+2591 in UTF-8
const std::string kF1("\0;", 2);

void WriteText(VideoMemory& video, int row, int column, const std::string& text, uint8_t attr) {
  for (char c : text) video.Put(row, column++, static_cast<uint8_t>(c), attr);
}

termios ModeOf(int fd) {
  termios mode{};
  tcgetattr(fd, &mode);
  return mode;
}

}  // namespace

class CursesConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TERM", "xterm", 1);
    ASSERT_GE(pty.slave, 0);
    for (int row = 1; row <= VideoMemory::Rows; ++row)
      for (int column = 1; column <= VideoMemory::Columns; ++column) video.Put(row, column, ' ', 7);
  }
  // What the terminal received, once it has been quiet for a moment.
  std::string Drain() { return pty.ReadMaster(1 << 20, 200); }
  std::string Keys(size_t count) {
    std::string all;
    std::string key;
    for (int tries = 0; tries < 100 && count > 0; ++tries) {
      if (console.ReadKey(key)) {
        all += key + "|";
        --count;
      } else {
        pollfd p{console.KeyFd(), POLLIN, 0};
        poll(&p, 1, 20);
      }
    }
    return all;
  }

  PtyPair pty;
  VideoMemory video;
  CursesConsole console{video, TestGlyphs, pty.slave, pty.slave, pty.slaveName};
};

TEST_F(CursesConsoleTest, NothingIsDrawnBeforeActivation) {
  WriteText(video, 1, 1, "Banner", 7);
  console.Refresh();
  console.Tone(3140, 69);
  EXPECT_EQ(console.KeyFd(), -1);
  EXPECT_EQ(Drain(), "");
}

TEST_F(CursesConsoleTest, LocalModeDrawsAllRowsWithGlyphsAndOnlyChangesAfterwards) {
  WriteText(video, 1, 1, "Tam's Pawn Shop", 0x0E);
  WriteText(video, 25, 1, std::string(80, '\xB0'), 0x1F);
  console.Activate(true);
  EXPECT_FALSE(console.Headless());
  EXPECT_GE(console.KeyFd(), 0);
  console.Refresh();
  std::string first = Drain();
  EXPECT_NE(first.find("Tam's Pawn Shop"), std::string::npos);
  EXPECT_NE(first.find(kLightShade), std::string::npos);

  console.Refresh();
  EXPECT_EQ(Drain(), "");  // nothing changed, nothing sent

  WriteText(video, 12, 40, "\xDB", 0x0C);
  console.Refresh();
  std::string change = Drain();
  EXPECT_NE(change.find("\xE2\x96\x88"), std::string::npos);
  EXPECT_LT(change.size(), 100u);  // one cell, not the screen
  EXPECT_EQ(change.find("Tam's"), std::string::npos);
}

TEST_F(CursesConsoleTest, HardwareCursorIsShownPlacedAndHidden) {
  console.Activate(true);
  video.CursorShown = true;
  video.CursorRow = 5;
  video.CursorColumn = 12;
  console.Refresh();
  std::string shown = Drain();
  EXPECT_NE(shown.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(shown.find("\x1b[5;12H"), std::string::npos);
  video.CursorShown = false;
  console.Refresh();
  EXPECT_NE(Drain().find("\x1b[?25l"), std::string::npos);
}

TEST_F(CursesConsoleTest, RestoreGivesTheTerminalBackAndIsIdempotent) {
  termios before = ModeOf(pty.slave);
  console.Activate(true);
  console.Refresh();
  termios during = ModeOf(pty.slave);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  console.Restore();
  termios after = ModeOf(pty.slave);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(console.KeyFd(), -1);
  Drain();
  console.Restore();
  console.Refresh();
  EXPECT_EQ(Drain(), "");
}

TEST_F(CursesConsoleTest, KeysArriveOneAtATimeWithFunctionKeysAsScanCodes) {
  console.Activate(true);
  console.Refresh();
  Drain();
  // Known to the terminal type (ESC O P), and unparsed forms of other terminals.
  const std::pair<std::string, std::string> typed[] = {
      {"a", "a"},
      {"\x1bOP", kF1},
      {"\x1b[11~", kF1},
      {"\x1b[[D", std::string("\0>", 2)},
      {"\x7f", "\b"},  // this terminal type's Backspace
      {"\r", "\r"},
      {"\x1b[A", std::string("\0H", 2)},
      {"\x1b", "\x1b"},
  };
  for (const auto& [bytes, key] : typed) {
    pty.WriteMaster(bytes);
    EXPECT_EQ(Keys(1), key + "|") << bytes.substr(1);
  }
  pty.WriteMaster("xy");
  EXPECT_TRUE(console.HasPendingKey());
  EXPECT_EQ(Keys(2), "x|y|");
  EXPECT_FALSE(console.HasPendingKey());
}

TEST_F(CursesConsoleTest, ToneRingsTheTerminalsBell) {
  console.Activate(true);
  console.Refresh();
  Drain();
  console.Tone(3140, 69);
  EXPECT_NE(Drain().find('\a'), std::string::npos);
}

TEST_F(CursesConsoleTest, RemoteModeStaysOffTheCallersLine) {
  // The controlling terminal is the caller's line itself: headless.
  CursesConsole remote(video, TestGlyphs, pty.slave, pty.slave, pty.slaveName);
  remote.Activate(false);
  EXPECT_TRUE(remote.Headless());
  EXPECT_EQ(remote.KeyFd(), -1);
  WriteText(video, 1, 1, "secret", 7);
  remote.Refresh();
  remote.Tone(3140, 69);
  EXPECT_EQ(Drain(), "");
}

TEST_F(CursesConsoleTest, RemoteModeDrawsOnAnotherControllingTerminal) {
  PtyPair sysop;
  CursesConsole remote(video, TestGlyphs, pty.slave, pty.slave, sysop.slaveName);
  remote.Activate(false);
  ASSERT_FALSE(remote.Headless());
  WriteText(video, 3, 1, "watch", 7);
  remote.Refresh();
  EXPECT_NE(sysop.ReadMaster(1 << 20, 200).find("watch"), std::string::npos);
  EXPECT_EQ(Drain(), "");
  remote.Restore();
}

TEST_F(CursesConsoleTest, TerminalThatCannotShowTheScreenRunsHeadless) {
  for (const char* type : {"no-such-terminal-type", "dumb", ""}) {
    setenv("TERM", type, 1);
    CursesConsole local(video, TestGlyphs, pty.slave, pty.slave, pty.slaveName);
    local.Activate(true);
    EXPECT_TRUE(local.Headless()) << type;
    EXPECT_EQ(local.KeyFd(), -1) << type;
  }
}

// A crash cannot run curses' own close: the terminal still gets its cursor
// and its main screen back, and its mode.
TEST_F(CursesConsoleTest, FatalSignalGivesTheScreenAndCursorBack) {
  termios before = ModeOf(pty.slave);
  pid_t child = ForkReadyChild([&](int readyFd) {
    InstallTerminationSignals();
    console.Activate(true);
    console.Refresh();
    SayReady(readyFd);
    for (;;) pause();
  });
  ASSERT_GT(child, 0);
  std::string drawn = Drain();
  EXPECT_NE(drawn.find("\x1b[?1049h"), std::string::npos);  // xterm's alternate screen
  EXPECT_NE(drawn.find("\x1b[?25l"), std::string::npos);    // cursor hidden
  kill(child, SIGSEGV);
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0));
  std::string left = Drain();
  EXPECT_NE(left.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(left.find("\x1b[?1049l"), std::string::npos);
  EXPECT_EQ(left.find("$<"), std::string::npos);
  EXPECT_EQ(ModeOf(pty.slave).c_lflag, before.c_lflag);
}
