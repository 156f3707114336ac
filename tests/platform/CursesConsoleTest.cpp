#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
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

// The terminal line (from 1) on which curses' output writes `text`, following
// its line moves (cup, vpa, relative moves, LF); 0 when the text is not there.
int LineOf(const std::string& out, const std::string& text) {
  int line = 1;
  for (size_t at = 0; at < out.size();) {
    if (out.compare(at, text.size(), text) == 0) return line;
    if (out[at] == '\n') ++line;
    if (out[at] != '\x1b' || at + 1 >= out.size() || out[at + 1] != '[') {
      ++at;
      continue;
    }
    size_t end = out.find_first_not_of("0123456789;?", at + 2);
    if (end == std::string::npos) break;
    int first = std::atoi(out.c_str() + at + 2);
    switch (out[end]) {
      case 'H': case 'f': case 'd': line = first ? first : 1; break;
      case 'A': line -= first ? first : 1; break;
      case 'B': line += first ? first : 1; break;
    }
    at = end + 1;
  }
  return 0;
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
  console.Activate(CallerLine::Local);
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
  console.Activate(CallerLine::Local);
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
  console.Activate(CallerLine::Local);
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
  console.Activate(CallerLine::Local);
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
      {"\x1b[[E", std::string("\0?", 2)},  // the Linux console's F5
      {"\x1b[7$k", "k"},                    // rxvt's Shift+Home is no key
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
  console.Activate(CallerLine::Local);
  console.Refresh();
  Drain();
  console.Tone(3140, 69);
  EXPECT_NE(Drain().find('\a'), std::string::npos);
}

TEST_F(CursesConsoleTest, RemoteModeStaysOffTheCallersLine) {
  // The controlling terminal is the caller's line itself (the host's line
  // in FOSSIL mode, the serial device driven directly): headless, even when
  // the sysop asks for the console.
  for (CallerLine line : {CallerLine::Direct, CallerLine::Fossil}) {
    CursesConsole remote(video, TestGlyphs, pty.slave, pty.slave, pty.slaveName, true);
    remote.Activate(line, line == CallerLine::Direct ? pty.slaveName : "");
    EXPECT_TRUE(remote.Headless());
    EXPECT_EQ(remote.KeyFd(), -1);
    WriteText(video, 1, 1, "secret", 7);
    remote.Refresh();
    remote.Tone(3140, 69);
    EXPECT_EQ(Drain(), "");
  }
}

// A serial device's node draws on the controlling terminal, which is also
// its standard input and output (the sysop started it there, or a BBS in
// the foreground of that terminal did), the caller on another device; a
// FOSSIL node, its standard input and output the caller's line, draws on
// another controlling terminal only when the sysop asks for it.
TEST_F(CursesConsoleTest, RemoteModeDrawsOnAnotherControllingTerminal) {
  struct Case {
    CallerLine Line;
    bool Asked;
    bool Draws;
  };
  for (Case c : {Case{CallerLine::Direct, false, true}, Case{CallerLine::Fossil, false, false},
                 Case{CallerLine::Fossil, true, true}}) {
    PtyPair sysop;
    const bool direct = c.Line == CallerLine::Direct;
    const int own = direct ? sysop.slave : pty.slave;
    CursesConsole remote(video, TestGlyphs, own, own, sysop.slaveName, c.Asked);
    remote.Activate(c.Line, direct ? pty.slaveName : "");
    EXPECT_EQ(remote.Headless(), !c.Draws) << c.Asked;
    WriteText(video, 3, 1, "watch", 7);
    remote.Refresh();
    std::string drawn = sysop.ReadMaster(1 << 20, 200);
    EXPECT_EQ(drawn.find("watch") != std::string::npos, c.Draws) << c.Asked;
    if (!c.Draws) {
      EXPECT_EQ(drawn, "");
    }
    if (c.Draws) {
      // The sysop's F1 there is the console's key.
      sysop.WriteMaster("\x1bOP");
      std::string key;
      for (int tries = 0; tries < 50 && !remote.ReadKey(key); ++tries) {
        pollfd p{remote.KeyFd(), POLLIN, 0};
        poll(&p, 1, 20);
      }
      EXPECT_EQ(key, kF1) << c.Asked;
    }
    EXPECT_EQ(Drain(), "");
    remote.Restore();
  }
}

TEST(FossilConsoleOptionTest, OnlyTheValueOneAsksForTheConsole) {
  const std::pair<const char*, bool> table[] = {
      {nullptr, false}, {"1", true}, {"0", false}, {"", false}, {"yes", false}, {"10", false},
  };
  for (auto [value, asked] : table) {
    if (value) setenv(CursesConsole::FossilConsoleVariable, value, 1);
    else unsetenv(CursesConsole::FossilConsoleVariable);
    EXPECT_EQ(CursesConsole::FossilConsoleRequested(), asked) << (value ? value : "unset");
  }
  unsetenv(CursesConsole::FossilConsoleVariable);
}

TEST_F(CursesConsoleTest, TerminalThatCannotShowTheScreenRunsHeadless) {
  for (const char* type : {"no-such-terminal-type", "dumb", ""}) {
    setenv("TERM", type, 1);
    CursesConsole local(video, TestGlyphs, pty.slave, pty.slave, pty.slaveName);
    local.Activate(CallerLine::Local);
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
    console.Activate(CallerLine::Local);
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

// A terminal shorter than the screen keeps the status line on its last line
// and loses the window's top rows; the cursor follows its row.
TEST_F(CursesConsoleTest, ShortTerminalKeepsTheStatusLineOnItsLastLine) {
  struct Case {
    unsigned short Lines;
    int TopRowLine, PromptLine;
    const char* CursorAt;  // the cursor on screen row 24, column 10
  };
  const Case cases[] = {
      {25, 1, 24, "\x1b[24;10H"},
      {24, 0, 23, "\x1b[23;10H"},
      {12, 0, 11, "\x1b[11;10H"},
  };
  for (const Case& c : cases) {
    PtyPair term;
    winsize size{c.Lines, 80, 0, 0};
    ASSERT_EQ(ioctl(term.slave, TIOCSWINSZ, &size), 0);
    CursesConsole local(video, TestGlyphs, term.slave, term.slave, term.slaveName);
    WriteText(video, 1, 1, "TopOfWindow", 7);
    WriteText(video, 24, 1, "Prompt:", 7);
    WriteText(video, 25, 1, std::string(80, ' '), 0x2F);
    WriteText(video, 25, 2, "Bob Caller", 0x2F);
    WriteText(video, 25, 67, "TimeLeft: 30", 0x2F);
    video.CursorShown = true;
    video.CursorRow = 24;
    video.CursorColumn = 10;
    local.Activate(CallerLine::Local);
    local.Refresh();
    std::string drawn = term.ReadMaster(1 << 20, 200);
    EXPECT_EQ(LineOf(drawn, "TopOfWindow"), c.TopRowLine) << c.Lines;
    EXPECT_EQ(LineOf(drawn, "Prompt:"), c.PromptLine) << c.Lines;
    EXPECT_EQ(LineOf(drawn, "Bob Caller"), c.Lines) << c.Lines;
    EXPECT_EQ(LineOf(drawn, "TimeLeft: 30"), c.Lines) << c.Lines;
    EXPECT_NE(drawn.rfind(c.CursorAt), std::string::npos) << c.Lines;
    local.Restore();
  }
}

// A cursor on a row the terminal has no line for is hidden, not misplaced.
TEST_F(CursesConsoleTest, CursorOnARowNotShownIsHidden) {
  PtyPair term;
  winsize size{24, 80, 0, 0};
  ASSERT_EQ(ioctl(term.slave, TIOCSWINSZ, &size), 0);
  CursesConsole local(video, TestGlyphs, term.slave, term.slave, term.slaveName);
  local.Activate(CallerLine::Local);
  video.CursorShown = true;
  video.CursorRow = 5;
  video.CursorColumn = 12;
  local.Refresh();
  term.ReadMaster(1 << 20, 200);
  video.CursorRow = 1;
  local.Refresh();
  EXPECT_NE(term.ReadMaster(1 << 20, 200).find("\x1b[?25l"), std::string::npos);
  local.Restore();
}

// A terminal that reports a size curses cannot hold (32768 rows or more,
// at start or after a resize) gets a console of the largest size kept;
// the screen is still drawn and the door goes on.
TEST_F(CursesConsoleTest, AnyTerminalSizeIsSurvived) {
  const winsize sizes[] = {{32768, 80, 0, 0}, {25, 32768, 0, 0}, {65535, 65535, 0, 0}, {0, 0, 0, 0}};
  for (const winsize& start : sizes) {
    PtyPair term;
    ASSERT_EQ(ioctl(term.slave, TIOCSWINSZ, &start), 0);
    CursesConsole local(video, TestGlyphs, term.slave, term.slave, term.slaveName);
    WriteText(video, 10, 1, "AtTheStart", 7);
    local.Activate(CallerLine::Local);
    local.Refresh();
    EXPECT_NE(term.ReadMaster(1 << 20, 200).find("AtTheStart"), std::string::npos) << start.ws_row;
    // Grown past the limit while the door runs, then back to a usual size.
    int row = 11;
    for (winsize next : {winsize{40000, 40000, 0, 0}, winsize{25, 80, 0, 0}}) {
      ASSERT_EQ(ioctl(term.slave, TIOCSWINSZ, &next), 0);
      raise(SIGWINCH);
      std::string key;
      local.ReadKey(key);
      std::string text = "AfterResizeTo" + std::to_string(next.ws_row);
      WriteText(video, row++, 1, text, 7);
      local.Refresh();
      EXPECT_NE(term.ReadMaster(1 << 20, 200).find(text), std::string::npos) << start.ws_row << " then " << text;
    }
    local.Restore();
    for (int r = 10; r < row; ++r) WriteText(video, r, 1, std::string(20, ' '), 7);
  }
}
