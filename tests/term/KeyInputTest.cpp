// Key and line input over the fake platform, through the whole terminal.
#include "term/KeyInput.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "TermTestSupport.h"
#include "OutcomeTesting.h"
#include "term/Terminal.h"

namespace {

// Logs what the wait asks of the door, in order; ends the visit at the
// pass or the function key it is told to.
struct LoggingClient : KeyWaitClient {
  explicit LoggingClient(std::vector<std::string>& log) : log(log) {}
  void WaitBegins() override { log.push_back("begin"); }
  Visit WaitPass() override {
    log.push_back("pass");
    return ++passes == endAtPass ? Visit::Ended : Visit::Stay;
  }
  Visit FunctionKey(int number) override {
    log.push_back("function");
    functionKeys.push_back(number);
    return endAtFunctionKey ? Visit::Ended : Visit::Stay;
  }
  int MillisecondsToNextChange() override { return nextChangeMs; }
  bool LineFoundLost() override { return endPending; }
  std::vector<std::string>& log;
  std::vector<int> functionKeys;
  int passes = 0;
  int endAtPass = 0;  // 0: never
  bool endAtFunctionKey = false;
  int nextChangeMs = 60000;
  bool endPending = false;
};

class KeyInputTest : public testing::Test {
 protected:
  void SetUp() override {
    int16_t status = 0;
    platform.line.OpenPort(1, status, 8, 0, 38400, 0, true);
    platform.clock.Set(2024, 5, 1, 12, 0, 0, 250);
    platform.onWait = [this](FakePlatform&) { log.push_back("wait"); };
    term.Screen.Prepare();
    term.Screen.ClearWindow();
  }

  // The key spelled as the tables below write it: a character as itself,
  // Enter as "", Backspace as "\b", function key n as "Fn".
  Outcome<std::string> GetKey() {
    Outcome<KeyPress> key = term.Input.GetKey();
    if (!key) return Visit::Ended;
    switch (key->What()) {
      case KeyPress::Kind::Character: return std::string(1, key->Char());
      case KeyPress::Kind::Enter: return std::string();
      case KeyPress::Kind::Backspace: return std::string("\b");
      case KeyPress::Kind::Function: return "F" + std::to_string(key->Number());
    }
    return Visit::Ended;
  }

  FakePlatform platform;
  std::vector<std::string> log;
  LoggingClient client{log};
  Terminal term{platform, client};
};

enum class From { Console, Line };

struct KeyCase {
  std::string key;
  std::optional<std::string> result;  // nullopt: ignored, the wait goes on
};

const std::vector<KeyCase> kSingleByteKeys = {
    {"a", "a"},   {"z", "z"},   {"Z", "Z"},     {" ", " "},      {"0", "0"},
    {";", ";"},   {">", ">"},   {"\r", ""},     {"\b", "\b"},    {"\x7f", "\b"},
    {"{", {}},    {"|", {}},    {"}", {}},      {"~", {}},       {"\x1b", {}},
    {"\x80", {}}, {"\xff", {}},   {std::string(1, '\0'), {}},
};

// Plain keys come back as typed, Enter as "", both backspaces as 8; the rest
// reach nobody and the wait goes on to the next key.
TEST_F(KeyInputTest, SingleByteKeysFromEitherSide) {
  for (From from : {From::Console, From::Line}) {
    for (const auto& [key, result] : kSingleByteKeys) {
      if (from == From::Console) {
        platform.console.Press(key);
        if (!result) platform.console.Press("k");
      } else {
        platform.line.Type(key);
        if (!result) platform.line.Type("k");
      }
      const char* side = from == From::Console ? "console" : "line";
      EXPECT_EQ(GetKey(), result.value_or("k")) << side << " byte " << int{uint8_t(key[0])};
      EXPECT_EQ(client.functionKeys, std::vector<int>{}) << side << " byte " << int{uint8_t(key[0])};
    }
  }
}

// A raw client (netcat) ends its lines with LF alone: that is Enter. The LF
// of CR LF is not a second one, even when it comes in a read of its own; a
// local LF is no key.
TEST_F(KeyInputTest, ALoneLfFromTheLineIsEnter) {
  platform.line.Type("\n");
  EXPECT_EQ(GetKey(), "");
  platform.line.Type("\r");
  platform.line.Type("\n");
  platform.line.Type("k");
  EXPECT_EQ(GetKey(), "");
  EXPECT_EQ(GetKey(), "k");
  platform.line.Type("\r\n");
  platform.line.Type("\n");
  EXPECT_EQ(GetKey(), "");
  EXPECT_EQ(GetKey(), "");
  platform.console.Press("\n");
  platform.console.Press("q");
  EXPECT_EQ(GetKey(), "q");
  EXPECT_EQ(client.functionKeys, std::vector<int>{});
}

TEST_F(KeyInputTest, ExtendedKeysReachTheDoorAndTheWaitGoesOn) {
  platform.console.PressF(1);
  platform.console.PressF(4);
  platform.console.Press(std::string{'\0', 68});  // F10: nobody's
  platform.console.Press("q");
  EXPECT_EQ(GetKey(), "q");
  EXPECT_EQ(client.functionKeys, (std::vector<int>{1, 4, 10}));
}

// The wait sleeps when a pass found no key, and only then, each time for as
// long as the door says nothing can change.
TEST_F(KeyInputTest, WaitsBetweenPassesInsteadOfSpinning) {
  std::vector<int64_t> waitStarts;
  const int64_t start = platform.clock.SteadyMilliseconds();
  platform.onWait = [&](FakePlatform& p) {
    log.push_back("wait");
    waitStarts.push_back(p.clock.SteadyMilliseconds() - start);
    client.nextChangeMs = 1000 * static_cast<int>(waitStarts.size() + 1);
    if (waitStarts.size() == 4) p.line.Type("k");
  };
  client.nextChangeMs = 1000;
  EXPECT_EQ(GetKey(), "k");
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "pass", "wait", "pass", "wait", "pass",
                                           "wait", "pass", "wait", "pass"}));
  EXPECT_EQ(waitStarts, (std::vector<int64_t>{0, 1000, 3000, 6000}));
}

// A read follows only a wait that saw something on the line (or a hang-up),
// and none follows the drain that found the line empty; the keyboard is
// looked at only when a key may be there.
TEST_F(KeyInputTest, LooksOnlyWhereTheWaitSawSomething) {
  struct Looks {
    int line, console;
    bool operator==(const Looks&) const = default;
  };
  std::vector<Looks> afterEachWait;
  platform.onWait = [&](FakePlatform& p) {
    afterEachWait.push_back({p.line.looks, p.console.looks});
    if (afterEachWait.size() == 3) p.line.Type("k");
  };
  EXPECT_EQ(GetKey(), "k");
  // The drain's one look and the dropped local key; then nothing until the
  // bytes came, and one look at the line for them.
  EXPECT_EQ(afterEachWait, (std::vector<Looks>{{1, 2}, {1, 2}, {1, 2}}));
  EXPECT_EQ(platform.line.looks, 2);
  EXPECT_EQ(platform.console.looks, 2);

  platform.onWait = [](FakePlatform& p) {
    if (p.waits == 2) p.console.Press("c");
  };
  platform.waits = platform.line.looks = platform.console.looks = 0;
  EXPECT_EQ(GetKey(), "c");
  EXPECT_EQ(platform.line.looks, 1);     // the drain's
  EXPECT_EQ(platform.console.looks, 3);  // the dropped key, the first pass, the key
}

// A drain stopped by its bound saw no empty line: the first pass looks.
TEST_F(KeyInputTest, AFloodStillLooksBeforeTheFirstWait) {
  platform.line.available = std::string(65536 + 1, 'x');
  EXPECT_EQ(GetKey(), "x");
  EXPECT_EQ(platform.waits, 0);
}

// A caller gone while the door slept wakes the wait, and the look raises it.
// So from a UTF-8 caller, whose characters take more than a byte each.
TEST_F(KeyInputTest, AUtf8FloodStillLooksBeforeTheFirstWait) {
  term.Caller.Use(Charset::Utf8);
  for (int i = 0; i < 70000; ++i) platform.line.available += "é";
  platform.line.available += "x";
  EXPECT_EQ(GetKey(), "x");
  EXPECT_EQ(platform.waits, 0);
}

TEST_F(KeyInputTest, AHangUpIsLookedAtAfterTheWait) {
  platform.line.SetCarrierWatch(2);
  platform.line.SetCarrierLostHandler([&] {
    client.endPending = true;  // as the door does: the next pass ends it
    client.endAtPass = client.passes + 1;
  });
  platform.onWait = [](FakePlatform& p) { p.line.DropCarrier(); };
  EXPECT_EQ(GetKey(), Visit::Ended);
  EXPECT_TRUE(client.endPending);
  EXPECT_EQ(platform.waits, 1);
}

// The door ends the visit at a pass or at a sysop's key: the wait ends at
// once with no key, sleeps no more and takes no further key.
TEST_F(KeyInputTest, AnEndOfTheVisitEndsTheWaitWithNoKey) {
  client.endAtPass = 2;
  EXPECT_EQ(GetKey(), Visit::Ended);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "pass", "wait", "pass"}));

  log.clear();
  client.endAtPass = 0;
  client.endAtFunctionKey = true;
  platform.console.PressF(3);
  platform.console.Press("q");
  EXPECT_EQ(GetKey(), Visit::Ended);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "pass", "wait", "pass", "function"}));
  EXPECT_EQ(platform.console.script, (std::deque<std::string>{"q"}));
}

TEST_F(KeyInputTest, KeysAfterAnIgnoredKeyNeedNoWait) {
  platform.console.PressF(1);
  platform.line.Type("x");
  EXPECT_EQ(GetKey(), "x");
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "pass", "wait", "pass", "function", "pass",
                                           "wait", "pass"}));
}

TEST_F(KeyInputTest, LocalKeyWinsOverTheCallersInTheSamePass) {
  platform.onWait = [](FakePlatform& p) {
    p.line.available += "x";
    p.console.pending.push_back("y");
  };
  EXPECT_EQ(GetKey(), "y");
  EXPECT_EQ(platform.line.available, "x");
}

TEST_F(KeyInputTest, TypeAheadIsDropped) {
  platform.line.available = "abc";
  platform.console.pending.push_back("q");
  platform.line.Type("x");
  EXPECT_EQ(GetKey(), "x");
  EXPECT_EQ(platform.line.available, "");
  EXPECT_TRUE(platform.console.pending.empty());
}

// The console holds one key at a time; one is dropped, not all.
TEST_F(KeyInputTest, OnlyOnePendingLocalKeyIsDropped) {
  platform.console.pending = {"q", "r"};
  EXPECT_EQ(GetKey(), "r");
  EXPECT_EQ(platform.waits, 0);
}

TEST_F(KeyInputTest, ColourIsSentWithoutBlinkBeforeTheWait) {
  term.AnsiMode = 1;
  term.Output.SetColor(12, 0, 1);
  platform.line.sent.clear();
  platform.line.Type("a");
  static_cast<void>(GetKey());
  EXPECT_EQ(platform.line.sent, "\x1b[0;1;31m");
  EXPECT_EQ(term.Output.CurrentColor, (ColorTriple{12, 0, 0}));
}

TEST_F(KeyInputTest, PlainCallerGetsNothingBeforeTheWait) {
  platform.line.Type("a");
  static_cast<void>(GetKey());
  EXPECT_EQ(platform.line.sent, "");
}

TEST_F(KeyInputTest, HardwareCursorIsPlacedBeforeTheWait) {
  term.Screen.LocalWrite("abc");
  platform.video.CursorShown = true;
  platform.line.Type("a");
  static_cast<void>(GetKey());
  EXPECT_FALSE(platform.video.CursorShown);

  term.Screen.SetCursorVisible(true);
  platform.line.Type("a");
  static_cast<void>(GetKey());
  EXPECT_TRUE(platform.video.CursorShown);
  EXPECT_EQ(platform.video.CursorRow, 1);
  EXPECT_EQ(platform.video.CursorColumn, 4);
}

TEST_F(KeyInputTest, DrainInputTakesEverythingWaitingInOrder) {
  EXPECT_EQ(term.Input.DrainInput(), "");
  platform.line.available = "hello";
  EXPECT_EQ(term.Input.DrainInput(), "hello");
  EXPECT_EQ(platform.line.available, "");
}

// A flood cannot hold the drain for ever; what is left waits for the next.
TEST_F(KeyInputTest, DrainInputIsBounded) {
  platform.line.available = std::string(70000, 'x');
  EXPECT_EQ(term.Input.DrainInput().size(), 65536u);
  EXPECT_EQ(platform.line.available.size(), 70000u - 65536u);
}

class InputLineTest : public KeyInputTest {
 protected:
  void TypeKeys(std::initializer_list<std::string> keys) {
    for (const auto& key : keys) platform.line.Type(key);
  }
};

TEST_F(InputLineTest, EditsAndEchoes) {
  TypeKeys({"a", "b", "\x7f", "c", "\r"});
  EXPECT_EQ(term.Input.InputLine("Amount: "), "ac");
  EXPECT_EQ(platform.line.sent, "Amount: ab\b \bc\r\n");
  EXPECT_EQ(TrimmedRow(platform.video, 1), "Amount: ac");
  EXPECT_EQ(term.Screen.Cursor().Row, 2);
}

TEST_F(InputLineTest, BackspaceOnEmptyLineWritesNothing) {
  TypeKeys({"\b", "\x7f", "x", "\b", "\b", "y", "\r"});
  EXPECT_EQ(term.Input.InputLine("> "), "y");
  EXPECT_EQ(platform.line.sent, "> x\b \by\r\n");
}

TEST_F(InputLineTest, IgnoredKeysAreNeitherEchoedNorKept) {
  platform.console.Press("1");
  platform.console.PressF(2);
  platform.console.Press("{");
  platform.console.Press("\r");
  EXPECT_EQ(term.Input.InputLine(""), "1");
  EXPECT_EQ(platform.line.sent, "1\r\n");
  EXPECT_EQ(client.functionKeys, std::vector<int>{2});
}

TEST_F(InputLineTest, TypeAheadBeforeThePromptIsLost) {
  platform.line.available = "99";
  platform.console.pending.push_back("7");
  TypeKeys({"5", "\r"});
  EXPECT_EQ(term.Input.InputLine("? "), "5");
}

// A caller's arrow, Home and function keys send escape sequences: none of
// their bytes is typed into the line, even split over reads or cut by the
// drain before the prompt; an Alt key (ESC and a letter) keeps its letter.
TEST_F(InputLineTest, TheCallersArrowAndFunctionKeysTypeNothing) {
  struct Case {
    std::initializer_list<std::string> keys;
    std::string line;
  };
  const Case cases[] = {
      {{"12", "\x1b[D", "\x1b[D", "\x7f", "5", "\r"}, "15"},
      {{"1\x1b[A2\x1b[B3\x1b[C\x1b[D\r"}, "123"},
      {{"\x1bOP", "\x1b[15~", "\x1b[1;5C", "\x1b[H", "7\r"}, "7"},
      {{"4", "\x1b", "[", "2", "~", "2\r"}, "42"},
      {{"\x1bk", "\x1b", "1\r"}, "k1"},
  };
  for (const Case& c : cases) {
    TypeKeys(c.keys);
    EXPECT_EQ(term.Input.InputLine(""), c.line);
  }
  // The type-ahead dropped before a prompt ends inside a sequence.
  platform.line.available = "\x1b[";
  TypeKeys({"A9\r"});
  EXPECT_EQ(term.Input.InputLine(""), "9");
  // A menu key after an arrow.
  TypeKeys({"\x1b[A", "q"});
  EXPECT_EQ(GetKey(), "q");
}

// The attack pass's table: keys of real terminals. Typed at the menu (then a
// menu key) and into the bank's amount (between "2" and "50"), a person's
// pause between keys, none types anything and none swallows what follows.
// Those that end by themselves do so with no pause too; the rest (a prefix
// of a longer sequence) end only when nothing more of them comes.
struct TerminalKey {
  const char* name;
  std::string bytes;
  bool endsByItself = true;
  bool eightBit = false;  // 8-bit controls: a CP437 caller's only
};

const std::vector<TerminalKey> kTerminalKeys = {
    {"xterm Up", "\x1b[A"},
    {"xterm F1", "\x1bOP"},
    {"xterm F5", "\x1b[15~"},
    {"xterm Ctrl+Right", "\x1b[1;5C"},
    {"xterm Shift+F3", "\x1b[1;2R"},
    {"xterm Shift+Tab", "\x1b[Z"},
    {"xterm Ctrl+Enter (modifyOtherKeys)", "\x1b[27;5;13~"},
    {"vt100 application Up", "\x1bOA"},
    {"vt100 keypad Enter", "\x1bOM"},
    {"vt100 keypad 5", "\x1bOu"},
    {"rxvt F1", "\x1b[11~"},
    {"rxvt Shift+Up", "\x1b[a"},
    {"rxvt Shift+Home", "\x1b[7$"},
    {"rxvt Shift+End", "\x1b[8$"},
    {"rxvt Shift+Ins", "\x1b[2$"},
    {"rxvt Shift+Del", "\x1b[3$"},
    {"rxvt Shift+PgUp", "\x1b[5$"},
    {"rxvt Shift+PgDn", "\x1b[6$"},
    {"linux console F1", "\x1b[[A"},
    {"linux console F2", "\x1b[[B"},
    {"linux console F3", "\x1b[[C"},
    {"linux console F4", "\x1b[[D"},
    {"linux console F5", "\x1b[[E"},
    {"vt52 Up", "\x1b" "A"},
    {"vt52 PF1", "\x1bP"},
    {"vt52 keypad 5", "\x1b?u"},
    {"tmux/screen Home", "\x1b[1~"},
    {"8-bit CSI Up", "\x9b" "A", true, true},
    {"8-bit SS3 F1", "\x8fP", true, true},
    {"Alt+[", "\x1b[", false},
    {"Alt+O", "\x1bO", false},
    {"cursor report without its R", "\x1b[24;1", false},
    {"Esc", "\x1b", false},
};

// A caller of its own for each key: what one key did stays with it.
struct FreshCaller {
  explicit FreshCaller(Charset charset, bool pausing) {
    int16_t status = 0;
    platform.line.OpenPort(1, status, 8, 0, 38400, 0, true);
    term.Caller.Use(charset);
    term.Screen.Prepare();
    if (pausing) platform.onWait = [](FakePlatform& p) { p.clock.AdvanceMs(300); };  // a person's pause
    platform.maxIdleWaits = 10;
  }
  // The menu's key after `key`, or "(none)" when the wait ran dry.
  std::string MenuKeyAfter(const std::vector<std::string>& chunks) {
    for (const auto& chunk : chunks) platform.line.Type(chunk);
    try {
      Outcome<KeyPress> key = term.Input.GetKey();
      return key && key->Is(KeyPress::Kind::Character) ? std::string(1, key->Char()) : "(other)";
    } catch (const std::runtime_error&) {
      return "(none)";
    }
  }
  std::string LineAfter(const std::vector<std::string>& chunks) {
    for (const auto& chunk : chunks) platform.line.Type(chunk);
    try {
      Outcome<std::string> line = term.Input.InputLine("? ");
      return line ? *line : "(ended)";
    } catch (const std::runtime_error&) {
      return "(none)";
    }
  }
  FakePlatform platform;
  std::vector<std::string> log;
  LoggingClient client{log};
  Terminal term{platform, client};
};

TEST(TerminalKeysTest, NoneTypesOrSwallowsAnything) {
  for (Charset charset : {Charset::Cp437, Charset::Utf8}) {
    for (const TerminalKey& key : kTerminalKeys) {
      if (key.eightBit && charset == Charset::Utf8) continue;
      const std::string name = std::string(key.name) + (charset == Charset::Utf8 ? ", UTF-8" : ", CP437");
      for (bool pausing : {true, false}) {
        if (!pausing && !key.endsByItself) continue;
        const char* pace = pausing ? " typed" : " at once";
        EXPECT_EQ(FreshCaller(charset, pausing).MenuKeyAfter({key.bytes, "q"}), "q") << name << pace;
        EXPECT_EQ(FreshCaller(charset, pausing).LineAfter({"2", key.bytes, "50", "\r"}), "250") << name << pace;
      }
    }
  }
}

// Keys that arrive together once the prompt is out are the whole line, not
// its first key; type-ahead is still dropped between menu keys.
TEST_F(InputLineTest, KeysArrivingTogetherStayInTheLine) {
  TypeKeys({"50", "0\b1\r"});
  EXPECT_EQ(term.Input.InputLine("? "), "501");
  EXPECT_EQ(platform.line.sent, "? 500\b \b1\r\n");
  EXPECT_TRUE(platform.line.available.empty());

  platform.line.Type("ab");
  EXPECT_EQ(GetKey(), "a");
  platform.line.Type("c");
  EXPECT_EQ(GetKey(), "c");
}

TEST_F(InputLineTest, ALoneLfEndsTheLine) {
  TypeKeys({"1", "2", "\n"});
  EXPECT_EQ(term.Input.InputLine("? "), "12");
  EXPECT_EQ(platform.line.sent, "? 12\r\n");
}

// Keys past the line's 255 characters are neither kept nor echoed;
// backspace makes room again and Enter still ends the line.
TEST_F(InputLineTest, ALineKeepsAtMost255Characters) {
  const std::string stream(300, '7');
  TypeKeys({stream, "\b", "8", "9", "\r"});
  EXPECT_EQ(term.Input.InputLine("? "), std::string(254, '7') + "8");
  EXPECT_EQ(platform.line.sent, "? " + std::string(255, '7') + "\b \b8\r\n");
}

TEST_F(InputLineTest, EnterAloneGivesEmptyLine) {
  TypeKeys({"\r"});
  EXPECT_EQ(term.Input.InputLine("? "), "");
  EXPECT_EQ(platform.line.sent, "? \r\n");
}

TEST_F(InputLineTest, LocalCursorShownWhileTyping) {
  std::vector<int> cursorColumns;
  platform.onWait = [&](FakePlatform& p) {
    EXPECT_TRUE(term.Screen.CursorVisible());
    EXPECT_TRUE(p.video.CursorShown);
    cursorColumns.push_back(p.video.CursorColumn);
  };
  TypeKeys({"a", "b", "\r"});
  EXPECT_EQ(term.Input.InputLine("P:"), "ab");
  EXPECT_EQ(cursorColumns, (std::vector<int>{3, 4, 5}));
  EXPECT_FALSE(term.Screen.CursorVisible());
}

// A line the visit ended in gives nothing back, echoes no more, and the
// cursor is hidden again.
TEST_F(InputLineTest, AnEndOfTheVisitEndsTheLine) {
  TypeKeys({"a"});
  client.endAtPass = 3;
  EXPECT_EQ(term.Input.InputLine("P:"), Visit::Ended);
  EXPECT_EQ(platform.line.sent, "P:a");
  EXPECT_FALSE(term.Screen.CursorVisible());
}

TEST_F(InputLineTest, AnsiCallerGetsTheColourBeforeEveryKey) {
  term.AnsiMode = 1;
  TypeKeys({"a", "\r"});
  EXPECT_EQ(term.Input.InputLine("P:"), "a");
  EXPECT_EQ(platform.line.sent, "P:\x1b[0;36ma\x1b[0;36m\r\n");
}

}  // namespace
