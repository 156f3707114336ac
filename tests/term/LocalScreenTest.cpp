// Transcript tests of the local ANSI screen: bytes in, cells and cursor out.
#include "term/LocalScreen.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "TermTestSupport.h"

namespace {

// Feeds bytes to the local screen and compares the resulting cells, attributes and cursor with
// what is expected, for the most part from a table of transcripts. Each test starts with a cleared
// window over rows 1 to 24 and a marker pattern in row 25, so a write that strays into the status
// row can be seen. Further tests change the window, the cursor's visibility and the monochrome
// flag. The last ones use random or awkward input, and two of them run a second screen byte by
// byte through LocalPutChar as the reference for LocalWrite.
constexpr uint8_t kStatusMarker = '#';
// Bright white on green, unlike the usual 7, so that an erase or a write with the normal attribute
// shows even where the character would match.
constexpr uint8_t kStatusAttribute = 0x2F;

// Row texts are compared with their trailing blanks trimmed and without colour, so erased cells
// and attributes need a check of their own.
struct CellCheck {
  int row, column;
  uint8_t character;
  int attribute;
};

struct Transcript {
  const char* name;
  std::vector<std::string> chunks;  // given to LocalWrite one after another
  std::map<int, std::string> rows;  // row -> text; rows not named are blank
  int cursorRow, cursorColumn;
  // An attribute byte holds the foreground in bits 0 to 2, bright in bit 3, the background in bits
  // 4 to 6 and blink in bit 7. Yellow on blue, 1;33;44, is therefore 6 + 8 + 16 = 30.
  int attribute = 7;                // Attribute afterwards
  std::vector<CellCheck> cells = {};
};

// GoogleTest finds this by the argument's namespace, so it must stay in the same one as
// Transcript. A failure then shows the case's name instead of a dump of the struct.
void PrintTo(const Transcript& t, std::ostream* os) { *os << t.name; }

std::string Repeat(char c, int n) { return std::string(n, c); }

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    // The break comes before a line, not after it, so 24 lines fill the window and leave the
    // cursor on row 24 without scrolling.
    if (i > 1) text += "\r\n";
    text += (i < 10 ? "L0" : "L") + std::to_string(i);
  }
  return text;
}

std::map<int, std::string> NumberedRows(int firstLine, int lastLine) {
  std::map<int, std::string> rows;
  for (int i = firstLine; i <= lastLine; ++i) {
    // The first line asked for lands on row 1. NumberedRows(2, 24) puts L02 on row 1 and L24 on
    // row 23, which is the window after one scroll.
    rows[i - firstLine + 1] = (i < 10 ? "L0" : "L") + std::to_string(i);
  }
  return rows;
}

std::map<int, std::string> AllRowsWith(char c) {
  std::map<int, std::string> rows;
  for (int r = 1; r <= 24; ++r) rows[r] = Repeat(c, 80);
  return rows;
}

// A parameter that has reached 199 takes no further digit: [1999H gives up at its last 9 and
// writes "9H", while [1989 is still accepted because 198 is below the limit. Empty parameters are
// skipped, so [;5H means row 5. Reverse swaps only the colours: 0x9E, yellow on blue with bright
// and blink, becomes 0xE9. A tab goes to the next column divisible by 8, from 1 to 8 and from 8 to
// 16, but not past column 80.
const std::vector<Transcript> kTranscripts = {
    {"PlainText", {"Hello"}, {{1, "Hello"}}, 1, 6},

    // Cursor position
    {"CupRowColumn", {Esc("[5;10H") + "X"}, {{5, Repeat(' ', 9) + "X"}}, 5, 11},
    {"CupRowPastWindowStopsOnRow24", {Esc("[30;10H")}, {}, 24, 10},
    {"CupWithoutParamsGoesHome", {Esc("[5;5H") + Esc("[H")}, {}, 1, 1},
    {"CupWithF", {Esc("[3;4f")}, {}, 3, 4},
    {"CupEmptyFirstParamIsSkipped", {Esc("[;5H")}, {}, 5, 1},
    {"CupEmptyParamsBeforeNumbers", {Esc("[;;3;7H")}, {}, 3, 7},
    {"CupColumnClamped", {Esc("[2;200H")}, {}, 2, 80},
    {"CupZerosCountAsOne", {Esc("[0;0H")}, {}, 1, 1},
    {"CupFourDigitsBelowGiveUp", {Esc("[1989;1989H")}, {}, 24, 80},

    // Relative moves
    {"CuuZeroMovesOne", {Esc("[10;10H") + Esc("[0A")}, {}, 9, 10},
    {"CuuDefault", {Esc("[10;10H") + Esc("[A")}, {}, 9, 10},
    {"CuuCount", {Esc("[10;10H") + Esc("[3A")}, {}, 7, 10},
    {"CuuStopsAtTop", {Esc("[10;10H") + Esc("[99A")}, {}, 1, 10},
    {"CudDefault", {Esc("[B")}, {}, 2, 1},
    {"CudStopsAtBottom", {Esc("[50B")}, {}, 24, 1},
    {"CufCount", {Esc("[5C")}, {}, 1, 6},
    {"CufStopsAtRight", {Esc("[100C")}, {}, 1, 80},
    {"CubCount", {Esc("[1;10H") + Esc("[3D")}, {}, 1, 7},
    {"CubStopsAtLeft", {Esc("[1;10H") + Esc("[20D")}, {}, 1, 1},
    {"SaveAndRestore", {Esc("[5;5H") + Esc("[s") + Esc("[10;10H") + Esc("[u")}, {}, 5, 5},

    // Graphic rendition
    {"SgrEmptyResets", {Esc("[1;31m") + Esc("[m")}, {}, 1, 1, 7},
    {"SgrZeroResets", {Esc("[1;31m") + Esc("[0m")}, {}, 1, 1, 7},
    {"SgrYellowOnBlue", {Esc("[1;33;44mX")}, {{1, "X"}}, 1, 2, 30, {{1, 1, 'X', 30}}},
    {"SgrBrightRed", {Esc("[1;31m")}, {}, 1, 1, 12},
    {"SgrResetThenCyan", {Esc("[1;31m") + Esc("[0;36m")}, {}, 1, 1, 3},
    {"SgrBlink", {Esc("[5m")}, {}, 1, 1, 0x87},
    {"SgrReverseKeepsBrightAndBlink", {Esc("[1;5;33;44m") + Esc("[7m")}, {}, 1, 1, 0xE9},
    {"SgrUnknownValueIgnored", {Esc("[99;1m")}, {}, 1, 1, 15},
    {"SgrEleventhParamNotStored", {Esc("[1;1;1;1;1;1;1;1;1;1;31m")}, {}, 1, 1, 15},

    // Giving up and dropped sequences
    {"FourthDigitGivesUp", {Esc("[2000mA")}, {{1, "0mA"}}, 1, 4, 7},
    {"GiveUpAt199", {Esc("[1999H")}, {{1, "9H"}}, 1, 3},
    {"QuestionMarkIgnoredLWritten", {Esc("[?7l")}, {{1, "l"}}, 1, 2},
    {"ModeSetDoesNothing", {Esc("[?6h")}, {}, 1, 1},
    {"EscThenOtherByteWritesIt", {Esc("Xab")}, {{1, "Xab"}}, 1, 4},
    {"EscEscStartsAfresh", {Esc("") + Esc("[3;3H")}, {}, 3, 3},
    {"UnknownFinalWritten", {Esc("[5z")}, {{1, "z"}}, 1, 2},

    // Wrap, scroll, row 25
    {"EightyCharactersWrapAtOnce", {Repeat('a', 80)}, {{1, Repeat('a', 80)}}, 2, 1},
    {"WrapThenCrLfLeavesEmptyRow", {Repeat('a', 80) + "\r\n"}, {{1, Repeat('a', 80)}}, 3, 1},
    {"SeventyNineStayOnRow", {Repeat('a', 79)}, {{1, Repeat('a', 79)}}, 1, 80},
    {"LineFeedOnBottomScrolls", {NumberedLines(24) + "\r\nNew"},
     [] { auto rows = NumberedRows(2, 24); rows[24] = "New"; return rows; }(), 24, 4},
    {"WrapOnBottomRightScrolls", {Esc("[24;80HZ")}, {{23, Repeat(' ', 79) + "Z"}}, 24, 1},
    {"FullWindowThenWrapScrolls", {Repeat('b', 80 * 24)}, [] {
       // The 1920th glyph lands on row 24, column 80 and wraps at once, which scrolls the window:
       // 23 full rows remain above an empty one.
       auto rows = AllRowsWith('b'); rows[24] = ""; return rows; }(), 24, 1},

    // Control bytes
    {"TabFromColumnOne", {"\tX"}, {{1, Repeat(' ', 7) + "X"}}, 1, 9},
    {"TabFromColumnEight", {Esc("[1;8H") + "\tX"}, {{1, Repeat(' ', 15) + "X"}}, 1, 17},
    {"TabStopsAtRight", {Esc("[1;75H") + "\tX"}, {{1, Repeat(' ', 79) + "X"}}, 2, 1},
    {"TabAtRightStays", {Esc("[1;80H") + "\t"}, {}, 1, 80},
    {"BackspaceErasesNothing", {"ab\b"}, {{1, "ab"}}, 1, 2},
    {"BackspaceThenOverwrite", {"ab\bX"}, {{1, "aX"}}, 1, 3},
    {"BackspaceAtLeftStays", {"\b"}, {}, 1, 1},
    {"CarriageReturn", {"abc\rX"}, {{1, "Xbc"}}, 1, 2},
    {"LineFeedKeepsColumn", {"abc\nd"}, {{1, "abc"}, {2, "   d"}}, 2, 5},
    {"BellWritesNothing", {"a\ab"}, {{1, "ab"}}, 1, 3},
    {"FormFeedClearsAndResetsAttribute", {Esc("[1;31mabc\f")}, {}, 1, 1, 7, {{1, 1, ' ', 7}}},

    // Erasing
    {"EraseDisplayUsesAttribute", {"abc" + Esc("[44m") + Esc("[2J")}, {}, 1, 1, 0x17,
     {{1, 1, ' ', 0x17}, {24, 80, ' ', 0x17}}},
    {"EraseDisplayAnyParamClearsAll", {"abc\r\ndef" + Esc("[0J")}, {}, 1, 1},
    {"EraseLineFromCursor", {"abcdef" + Esc("[1;3H") + Esc("[44m") + Esc("[K")}, {{1, "ab"}}, 1, 3,
     0x17, {{1, 2, 'b', 7}, {1, 3, ' ', 0x17}, {1, 80, ' ', 0x17}, {2, 1, ' ', 7}}},
    {"EraseLineParamIgnored", {"abcdef" + Esc("[1;3H") + Esc("[1K")}, {{1, "ab"}}, 1, 3},

    // Any byte else is a glyph
    {"NulAndHighBytesAreGlyphs", {std::string("\0\x7f\xb0\xff", 4)},
     {{1, std::string("\0\x7f\xb0\xff", 4)}}, 1, 5, 7,
     {{1, 1, 0x00, 7}, {1, 2, 0x7f, 7}, {1, 3, 0xb0, 7}, {1, 4, 0xff, 7}}},

    // Sequences split over several writes, as a line delivers them
    {"SplitColour", {"\x1b", "[", "1;3", "1m", "X"}, {{1, "X"}}, 1, 2, 12, {{1, 1, 'X', 12}}},
    {"SplitPosition", {Esc("[5"), ";1", "0H", "Y"}, {{5, Repeat(' ', 9) + "Y"}}, 5, 11},
    {"SplitByteByByte", {"\x1b", "[", "2", ";", "3", "H", "Z"}, {{2, "  Z"}}, 2, 4},
};

class LocalScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int c = 1; c <= VideoMemory::Columns; ++c) {
      // The marker is written before Prepare and ClearWindow, so those two calls are also held to
      // leaving row 25 alone.
      video.Put(VideoMemory::Rows, c, kStatusMarker, kStatusAttribute);
    }
    screen.Prepare();
    screen.ClearWindow();
  }

  void ExpectStatusRowUntouched() {
    for (int c = 1; c <= VideoMemory::Columns; ++c) {
      // ASSERT leaves this helper at the first bad column, so a damaged row gives one message
      // instead of eighty. The calling test still goes on.
      ASSERT_EQ(video.CharAt(25, c), kStatusMarker) << "column " << c;
      ASSERT_EQ(video.AttrAt(25, c), kStatusAttribute) << "column " << c;
    }
  }

  // Members are built in the order they are declared, so video and host must stand before the
  // screen that is given them.
  VideoMemory video;
  RecordingScreenHost host;
  LocalScreen screen{video, host};
};

// The fixture is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class TranscriptTest : public LocalScreenTest, public testing::WithParamInterface<Transcript> {};

TEST_P(TranscriptTest, CellsAndCursor) {
  const Transcript& t = GetParam();
  // The parser's state has to last from one write to the next: the chunks "\x1b", "[", "1;3" and
  // "1m" must end as the single colour 1;31.
  for (const auto& chunk : t.chunks) screen.LocalWrite(chunk);
  for (int row = 1; row <= 24; ++row) {
    auto it = t.rows.find(row);
    EXPECT_EQ(TrimmedRow(video, row), it == t.rows.end() ? "" : it->second) << "row " << row;
  }
  EXPECT_EQ(screen.Cursor().Row, t.cursorRow);
  EXPECT_EQ(screen.Cursor().Column, t.cursorColumn);
  for (const auto& cell : t.cells) {
    EXPECT_EQ(video.CharAt(cell.row, cell.column), cell.character)
        << "char at " << cell.row << "," << cell.column;
    EXPECT_EQ(video.AttrAt(cell.row, cell.column), cell.attribute)
        << "attribute at " << cell.row << "," << cell.column;
  }
  ExpectStatusRowUntouched();
  // No transcript asks for a cursor report, so anything sent here would be stray bytes on the
  // caller's line.
  EXPECT_TRUE(host.sent.empty());
  // This draws a glyph at the cursor, and from row 24, column 80 that scrolls the window. It
  // therefore has to come after the checks of cells, cursor and status row.
  EXPECT_EQ(NextGlyphAttribute(screen, video), t.attribute);  // and the parser is back in plain text
}

// The transcript's name becomes part of the test's name, so names must be unique and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Local, TranscriptTest, testing::ValuesIn(kTranscripts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalScreenTest, PrepareLeavesRow25ToTheStatusLine) {
  EXPECT_FALSE(screen.CursorVisible());
  EXPECT_EQ(screen.Cursor().Row, 1);
  EXPECT_EQ(screen.Cursor().Column, 1);
  EXPECT_EQ(NextGlyphAttribute(screen, video), 7);
  screen.LocalWrite(Esc("[31m") + "r");  // a colour adapter
  // The attribute probe above took column 1, so the r is in column 2. ANSI red, 31, is PC colour
  // 4.
  EXPECT_EQ(video.AttrAt(1, 2), 4);
  screen.LocalWrite(Esc("[99;99H"));  // the window's far corner
  EXPECT_EQ(screen.Cursor().Row, 24);
  EXPECT_EQ(screen.Cursor().Column, 80);
  screen.LocalWrite(Esc("[2;1H") + "x");  // rows of the whole 80 columns
  EXPECT_EQ(TrimmedRow(video, 2), "x");
}

TEST_F(LocalScreenTest, BellSoundsTheTone) {
  screen.LocalWrite("\a");
  EXPECT_EQ(host.tones, (std::vector<std::pair<int, int>>{{3140, 69}}));
}

TEST_F(LocalScreenTest, StatusReportGoesToTheCallerNotTheScreen) {
  screen.LocalWrite(Esc("[5;12H") + Esc("[6n"));
  EXPECT_EQ(host.sent, "\x1b[05;12R");
  host.sent.clear();
  // A bare [n is answered just as [6n is.
  screen.LocalWrite(Esc("[24;80H") + Esc("[n"));
  EXPECT_EQ(host.sent, "\x1b[24;80R");
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(TrimmedRow(video, row), "");
}

TEST_F(LocalScreenTest, ReportKeepsLastTwoDigits) {
  // The column is passed first but reported second: 105 goes out as row 05 and 123 as column 23.
  screen.ReportCursor(123, 105);
  EXPECT_EQ(host.sent, "\x1b[05;23R");
}

TEST_F(LocalScreenTest, HardwareCursorFollowsOnlyWhenVisible) {
  // Switched on by hand, so the check below proves that a write hides a cursor that should not be
  // seen.
  video.CursorShown = true;
  screen.LocalWrite("ab");
  EXPECT_FALSE(video.CursorShown);

  screen.SetCursorVisible(true);
  screen.PlaceCursor();
  EXPECT_TRUE(video.CursorShown);
  EXPECT_EQ(video.CursorRow, 1);
  EXPECT_EQ(video.CursorColumn, 3);

  screen.LocalWrite("c");
  EXPECT_EQ(video.CursorColumn, 4);
  screen.LocalWrite(Esc("[5;6H"));
  EXPECT_EQ(video.CursorRow, 5);
  EXPECT_EQ(video.CursorColumn, 6);
  // A glyph in column 80 wraps at once, so the hardware cursor must already be at the start of row
  // 6.
  screen.LocalWrite(Esc("[5;80H") + "x");
  EXPECT_EQ(video.CursorRow, 6);
  EXPECT_EQ(video.CursorColumn, 1);

  screen.SetCursorVisible(false);
  screen.LocalWrite("d");
  EXPECT_FALSE(video.CursorShown);
}

TEST_F(LocalScreenTest, SetWindowRefusesWindowsOffTheScreen) {
  struct Refused {
    int left, top, right, bottom;
  };
  // The cases are too wide, too tall, left past right, top past bottom, and zero or negative
  // edges. A left edge of -5 is refused, whereas -1 has a meaning of its own, tested next.
  for (auto [left, top, right, bottom] :
       {Refused{1, 1, 81, 24}, {1, 1, 80, 26}, {5, 1, 4, 24}, {1, 9, 80, 8}, {0, 1, 80, 24},
        {1, 0, 80, 24}, {-5, -5, 80, 24}}) {
    screen.SetWindow(left, top, right, bottom);
    // Moves are clamped to the window, so going home and then to 99;99 reads both of its corners
    // from the cursor. They must still be those of the window set by Prepare.
    screen.LocalWrite(Esc("[H"));
    EXPECT_EQ(screen.Cursor().Row, 1) << left << "," << top << "," << right << "," << bottom;
    EXPECT_EQ(screen.Cursor().Column, 1);
    screen.LocalWrite(Esc("[99;99H"));
    EXPECT_EQ(screen.Cursor().Row, 24);
    EXPECT_EQ(screen.Cursor().Column, 80);
  }
}

TEST_F(LocalScreenTest, SetWindowMinusOneIsTheWholeScreen) {
  screen.LocalWrite(Esc("[5;5H") + Esc("[s"));
  // With -1 as the left edge the other three values do not count; as plain edges these zeros would
  // be refused.
  screen.SetWindow(-1, 0, 0, 0);
  EXPECT_EQ(screen.Cursor().Row, 1);
  EXPECT_EQ(screen.Cursor().Column, 1);
  screen.LocalWrite(Esc("[u"));  // the saved position went back to the corner
  EXPECT_EQ(screen.Cursor().Row, 1);
  EXPECT_EQ(screen.Cursor().Column, 1);
  screen.LocalWrite(Esc("[99;99H"));  // the window's far corner
  EXPECT_EQ(screen.Cursor().Row, 25);
  EXPECT_EQ(screen.Cursor().Column, 80);
}

TEST_F(LocalScreenTest, ExitWindowReachesRow25) {
  screen.SetWindow(1, 1, 80, 25);
  screen.LocalWrite(Esc("[99;1H") + "bottom");
  // Setting the window cleared nothing: the six letters replace the first markers and the other 74
  // stay.
  EXPECT_EQ(TrimmedRow(video, 25), "bottom" + Repeat('#', 74));
  // Row 25 is now the window's bottom, so the line feed scrolls the markers up to row 24 too.
  screen.LocalWrite("\r\n");
  EXPECT_EQ(TrimmedRow(video, 24), "bottom" + Repeat('#', 74));
  EXPECT_EQ(TrimmedRow(video, 25), "");
}

TEST_F(LocalScreenTest, SmallWindowScrollsOnlyItself) {
  screen.LocalWrite(Esc("[4;1Habove") + Esc("[11;1Hbelow"));
  screen.SetWindow(1, 5, 80, 10);
  EXPECT_EQ(screen.Cursor().Row, 5);
  // The move down stops at row 10, so the line feed after it scrolls by one row and pushes "first"
  // out at row 5.
  screen.LocalWrite("first" + Esc("[99B") + "\r\nlast");
  EXPECT_EQ(screen.Cursor().Row, 10);
  EXPECT_EQ(TrimmedRow(video, 4), "above");
  EXPECT_EQ(TrimmedRow(video, 5), "");  // "first" scrolled out of the window
  EXPECT_EQ(TrimmedRow(video, 10), "last");
  EXPECT_EQ(TrimmedRow(video, 11), "below");
  screen.LocalWrite(Esc("[H"));
  // Positions in sequences count from the window's corner, while Cursor() reports rows of the
  // whole screen.
  EXPECT_EQ(screen.Cursor().Row, 5);
  EXPECT_EQ(screen.Cursor().Column, 1);
}

// Rows 1-8 each hold their own letter across all 80 columns.
void FillRowsWithLetters(LocalScreen& screen) {
  // No line breaks are needed, since the 80th glyph wraps to the next row. The cursor has to start
  // at row 1, column 1 for a to land on row 1.
  for (char letter = 'a'; letter <= 'h'; ++letter) screen.LocalWrite(Repeat(letter, 80));
}

TEST_F(LocalScreenTest, NarrowWindowClearsAndScrollsOnlyItsColumns) {
  FillRowsWithLetters(screen);
  screen.SetWindow(11, 3, 20, 6);
  screen.LocalWrite(Esc("[99B") + "\n");  // scrolls: no glyph written
  EXPECT_EQ(TrimmedRow(video, 2), Repeat('b', 80));
  // Only columns 11 to 20 of rows 3 to 6 move up. Row 3 takes its ten middle letters from row 4,
  // and row 6 gets ten blanks there.
  EXPECT_EQ(TrimmedRow(video, 3), Repeat('c', 10) + Repeat('d', 10) + Repeat('c', 60));
  EXPECT_EQ(TrimmedRow(video, 5), Repeat('e', 10) + Repeat('f', 10) + Repeat('e', 60));
  EXPECT_EQ(TrimmedRow(video, 6), Repeat('f', 10) + Repeat(' ', 10) + Repeat('f', 60));
  EXPECT_EQ(TrimmedRow(video, 7), Repeat('g', 80));

  screen.LocalWrite(Esc("[44m") + Esc("[2J"));
  for (int row = 3; row <= 6; ++row) {
    char letter = static_cast<char>('a' + row - 1);
    EXPECT_EQ(TrimmedRow(video, row), Repeat(letter, 10) + Repeat(' ', 10) + Repeat(letter, 60));
    EXPECT_EQ(video.AttrAt(row, 10), 7);
    // Background 1 in the upper bits plus foreground 7 makes 0x17; columns 10 and 21, just outside
    // the window, must keep 7.
    EXPECT_EQ(video.AttrAt(row, 11), 0x17);
    EXPECT_EQ(video.AttrAt(row, 20), 0x17);
    EXPECT_EQ(video.AttrAt(row, 21), 7);
  }
  EXPECT_EQ(TrimmedRow(video, 7), Repeat('g', 80));
  EXPECT_EQ(screen.Cursor().Row, 3);
  EXPECT_EQ(screen.Cursor().Column, 11);
}

TEST_F(LocalScreenTest, MonochromeKeepsColoursButTakesBright) {
  video.Monochrome = true;  // video mode 7
  screen.Prepare();
  screen.LocalWrite(Esc("[31;44;1m"));
  // Only bright is taken, 7 + 8 = 15. On a colour screen the same sequence would give 4 + 8 + 16 =
  // 28.
  EXPECT_EQ(NextGlyphAttribute(screen, video), 15);
}

// Whatever arrives, the cursor stays in the window, every write lands in it,
// and the parser comes back to a known state.
TEST_F(LocalScreenTest, HostileBytesStayInsideTheWindow) {
  // The fixed seed repeats the same bytes on each run, so the byte number in a failure can be
  // reached again with the same standard library.
  std::mt19937 random(2024);
  // Mostly bytes that occur in escape sequences, so that random picks often form real or
  // half-finished ones; evenly spread bytes would seldom get past the ESC.
  std::string alphabet = "\x1b[;?0123456789HfABCDsuJKmnhl\r\n\b\t\a\f ab";
  // The length is given because the text begins with a NUL, at which a plain literal would end.
  alphabet += std::string("\0\x7f\xff", 3);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  for (int i = 0; i < 200000; ++i) {
    uint8_t byte = i % 7 == 0 ? static_cast<uint8_t>(anyByte(random))
                              : static_cast<uint8_t>(alphabet[pick(random)]);
    // Switching visibility every 5000 bytes, from the first one on, runs the stream both with and
    // without the hardware cursor following.
    if (i % 5000 == 0) screen.SetCursorVisible(!screen.CursorVisible());
    screen.LocalPutChar(byte);
    // Checked after each byte, because a cursor that strayed for a moment could be back inside by
    // the end.
    ASSERT_GE(screen.Cursor().Row, 1) << "byte " << i;
    ASSERT_LE(screen.Cursor().Row, 24) << "byte " << i;
    ASSERT_GE(screen.Cursor().Column, 1) << "byte " << i;
    ASSERT_LE(screen.Cursor().Column, 80) << "byte " << i;
  }
  ExpectStatusRowUntouched();
}

// Text written in pieces draws exactly what its bytes written one by one
// draw: runs of glyphs take a shorter way.
TEST_F(LocalScreenTest, PiecesDrawWhatTheirBytesOneByOneDraw) {
  std::mt19937 random(77);
  std::string alphabet = "\x1b[;?0123456789HfABCDsuJKmnhl\r\n\b\t\a\f\v abcdefghij";
  alphabet += std::string("\0\x7f\xff", 3);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> anyByte(0, 255), length(0, 120);
  struct Window {
    int left, top, right, bottom;
  };
  // The windows are the whole screen with row 25, the usual 24 rows, one of ten columns and one in
  // the bottom right corner. Pieces of up to 120 characters make a run of glyphs wrap many times
  // in the narrow ones.
  for (Window w : {Window{-1, 0, 0, 0}, Window{1, 1, 80, 24}, Window{11, 3, 20, 8}, Window{70, 20, 80, 24}}) {
    VideoMemory byBytes;
    RecordingScreenHost bytesHost;
    LocalScreen reference(byBytes, bytesHost);
    reference.Prepare();
    screen.SetWindow(w.left, w.top, w.right, w.bottom);
    reference.SetWindow(w.left, w.top, w.right, w.bottom);
    // Both screens must start from equal memory. The content is assigned in place, so the screen
    // under test keeps drawing into the same object.
    video = byBytes;
    // Empties the record of reports and tones, so the totals compared at the end belong to this
    // window alone.
    host = {};
    for (int piece = 0; piece < 3000; ++piece) {
      std::string text;
      // The length may be 0, which also tries an empty write. Each sixth character comes from the
      // full byte range.
      for (int n = length(random); n > 0; --n)
        text += static_cast<char>(n % 6 == 0 ? anyByte(random) : alphabet[pick(random)]);
      if (piece % 400 == 0) {
        screen.SetCursorVisible(!screen.CursorVisible());
        // Copied from the screen under test rather than toggled, since the new reference may start
        // from a different setting.
        reference.SetCursorVisible(screen.CursorVisible());
      }
      screen.LocalWrite(text);
      for (char c : text) reference.LocalPutChar(static_cast<uint8_t>(c));
      // Compares characters and attributes of the whole screen, so a write outside the window is
      // caught as well.
      ASSERT_EQ(video.Bytes, byBytes.Bytes) << "piece " << piece;
      ASSERT_EQ(screen.Cursor().Row, reference.Cursor().Row) << "piece " << piece;
      ASSERT_EQ(screen.Cursor().Column, reference.Cursor().Column) << "piece " << piece;
      ASSERT_EQ(video.CursorShown, byBytes.CursorShown);
      ASSERT_EQ(video.CursorRow, byBytes.CursorRow);
      ASSERT_EQ(video.CursorColumn, byBytes.CursorColumn);
    }
    // Both parsers are left in one state: the same byte draws the same.
    screen.LocalWrite("@");
    reference.LocalPutChar('@');
    EXPECT_EQ(video.Bytes, byBytes.Bytes);
    EXPECT_EQ(host.sent, bytesHost.sent);
    EXPECT_EQ(host.tones.size(), bytesHost.tones.size());
  }
}

// Sequences that come whole in one piece take a shorter way than the
// parser's; they must draw, report and leave the screen as their bytes do.
TEST_F(LocalScreenTest, WholeSequencesInAPieceDoWhatTheirBytesDo) {
  // Both numbers pass 199 at their fourth digit, 1111, so the sequence gives up long before its
  // final m.
  const std::string digits64(64, '1'), digits65(65, '1');
  // The order matters, as both screens carry their state from piece to piece: "\x1b[1;31" is
  // finished by the m of "mcut", and "\x1b[" by "35mcut". Others break off in mid-sequence with a
  // second bracket, a bell or an unknown final byte.
  const std::vector<std::string> pieces = {
      "\x1b[0;1;44;33mgold", "\x1b[0;5;37m", "\x1b[m", "\x1b[1;31", "mcut", "\x1b[", "35mcut",
      "\x1b[5;10H\x1b[2C\x1b[1Ax", "\x1b[199999m", "\x1b[3;4;5;6;7;8;9;10;11;12;13;1m", "\x1b[6n",
      "\x1b[" + digits64 + "m", "\x1b[" + digits65 + "m", "\x1b[12[", "\x1b[1;2q", "\x1b[?7h",
      "\x1b[1 q", "\x1b[0;\a31m", "\x1b[2J", "\x1b[K", "\x1bZ", "\x1b[0;40;37mend"};
  VideoMemory byBytes;
  RecordingScreenHost bytesHost;
  LocalScreen reference(byBytes, bytesHost);
  reference.Prepare();
  // SetUp gave the marker row only to the first screen's memory, so it is copied to give the
  // reference the same start.
  byBytes = video;
  for (const std::string& piece : pieces) {
    screen.LocalWrite(piece);
    for (char c : piece) reference.LocalPutChar(static_cast<uint8_t>(c));
    ASSERT_EQ(video.Bytes, byBytes.Bytes) << testing::PrintToString(piece);
    // Several pieces, such as "\x1b[m", change the attribute without drawing, which a comparison
    // of the cells alone would miss.
    ASSERT_EQ(screen.Attribute(), reference.Attribute()) << testing::PrintToString(piece);
    ASSERT_EQ(screen.Cursor().Row, reference.Cursor().Row) << testing::PrintToString(piece);
    ASSERT_EQ(screen.Cursor().Column, reference.Cursor().Column) << testing::PrintToString(piece);
  }
  // The [6n piece asks for a report, so this also shows that both ways answer it with the same
  // position.
  EXPECT_EQ(host.sent, bytesHost.sent);
  EXPECT_EQ(host.tones.size(), bytesHost.tones.size());
}

}  // namespace
