/*
 * Checks how the lines of a drop file become typed values and how they are written back. Parsing
 * needs 14 lines and takes them in order, so the first bad line decides the error. Building puts a
 * new fairy flag and time into the old lines and carries the other twelve over. Most tests change
 * single lines of a valid file, indexed by line number from 1.
 */
#include "door/DropFileFormat.h"

#include <gtest/gtest.h>

#include "DoorTestSupport.h"
#include "platform/RuntimeError.h"

namespace {
using doortest::DropFileLines;
using doortest::ErrorOf;

TEST(ParseDropFile, ReadsEveryValue) {
  DropFileLines d;
  d[1] = "4";
  d[4] = "fairy yes";
  d[5] = "30";
  d[6] = "Bob";
  d[9] = "2";
  d[10] = "115200";
  d[11] = "57600";
  d[12] = "fossil driver";
  DropFileValues v = ParseDropFile(d.Lines);
  EXPECT_EQ(v.PlayerNumber, 4);
  EXPECT_TRUE(v.AnsiMode);
  EXPECT_TRUE(v.FairyFlag);
  EXPECT_EQ(v.TimeLeft, 30);
  EXPECT_EQ(v.DropPlayerName, PadText("Bob", 30));
  EXPECT_EQ(v.PortNumber, 2);
  EXPECT_EQ(v.BaudRate, 115200);
  EXPECT_EQ(v.OverrideBaudRate, 57600);
  EXPECT_TRUE(v.UseFossil);
}

TEST(ParseDropFile, AnsiWhenLineTwoIsAboveTwoBeforeRounding) {
  struct Case {
    const char* line;
    int ansi;
  } cases[] = {{"2", 0}, {"3", 1}, {"2.4", 1}, {"0", 0}, {"1", 0}, {"", 0}, {"2.0", 0}, {"99", 1}};
  for (const Case& c : cases) {
    DropFileLines d;
    // 2.4 is the telling case: it would round to 2 and give no ANSI, but the unrounded value is
    // above 2. An empty line reads as 0.
    d[2] = c.line;
    EXPECT_EQ(ParseDropFile(d.Lines).AnsiMode, c.ansi) << c.line;
  }
}

TEST(ParseDropFile, FlagsFromWordsAnywhereInTheLine) {
  DropFileLines d;
  d[4] = "FAIRY NO";
  d[12] = "UART";
  EXPECT_FALSE(ParseDropFile(d.Lines).FairyFlag);
  EXPECT_FALSE(ParseDropFile(d.Lines).UseFossil);
  d[4] = "eyesore";  // "YES" inside a word still counts
  EXPECT_TRUE(ParseDropFile(d.Lines).FairyFlag);
}

TEST(ParseDropFile, NumbersAreRoundedHalfToEven) {
  DropFileLines d;
  // 30.5 lies midway between two integers and goes to the even one, 30, not up to 31.
  d[5] = "30.5";
  d[1] = "-1";
  DropFileValues v = ParseDropFile(d.Lines);
  EXPECT_EQ(v.TimeLeft, 30);
  EXPECT_EQ(v.PlayerNumber, -1);
  d[5] = "no number";
  EXPECT_EQ(ParseDropFile(d.Lines).TimeLeft, 0);
}

TEST(ParseDropFile, ShortFileOrOversizedNumberIsAnError) {
  DropFileLines d;
  d.Lines.resize(13);
  EXPECT_EQ(ErrorOf([&] { ParseDropFile(d.Lines); }), ErrorNumber::InputPastEnd);
  EXPECT_EQ(ErrorOf([] { ParseDropFile({}); }), ErrorNumber::InputPastEnd);
  // These lines fill 16-bit fields, whose largest value is 32767.
  for (int line : {1, 5, 9}) {
    DropFileLines big;
    big[line] = "40000";
    EXPECT_EQ(ErrorOf([&] { ParseDropFile(big.Lines); }), ErrorNumber::Overflow) << line;
  }
  DropFileLines baud;
  // The baud rate has a 32-bit field, so it takes 115200 but not a value above 2147483647.
  baud[10] = "3000000000";
  EXPECT_EQ(ErrorOf([&] { ParseDropFile(baud.Lines); }), ErrorNumber::Overflow);
  // Lines are read in order: an overflow on line 1 comes before a missing line 14.
  DropFileLines both;
  both[1] = "99999";
  both.Lines.resize(13);
  EXPECT_EQ(ErrorOf([&] { ParseDropFile(both.Lines); }), ErrorNumber::Overflow);
}

TEST(BuildDropFile, FourteenLinesWithFairyAndTimeLeft) {
  DropFileLines d;
  // Lines beyond the fourteenth are accepted as input but do not come back in the output.
  d.Lines.push_back("line 15 goes");
  d.Lines.push_back("line 16 goes");
  std::vector<std::string> out = doortest::SplitCrLf(BuildDropFile(d.Lines, true, 18));
  ASSERT_EQ(out.size(), 14u);
  for (int line = 1; line <= 14; ++line) {
    if (line == 4)
      EXPECT_EQ(out[3], "FAIRY YES");
    else if (line == 5)
      EXPECT_EQ(out[4], "18");
    else
      EXPECT_EQ(out[line - 1], d[line]) << line;
  }
  // A negative time is written as it is. Numbers here get no leading blank, unlike those from
  // NumberText.
  std::vector<std::string> plain = doortest::SplitCrLf(BuildDropFile(d.Lines, false, -3));
  EXPECT_EQ(plain[3], "FAIRY NO");
  EXPECT_EQ(plain[4], "-3");
  EXPECT_EQ(BuildDropFile(d.Lines, false, 7).substr(0, 3), "0\r\n");
}

TEST(BuildDropFile, MissingLineIsAnError) {
  DropFileLines d;
  d.Lines.resize(10);
  EXPECT_EQ(ErrorOf([&] { BuildDropFile(d.Lines, false, 5); }), ErrorNumber::InputPastEnd);
}

TEST(DropFileName, NodeDigits) {
  EXPECT_EQ(DropFileName(1), "INFO.1");
  EXPECT_EQ(DropFileName(12), "INFO.12");
  EXPECT_EQ(TempDropFileName(12), "INFO$$$$.12");
}

}  // namespace
