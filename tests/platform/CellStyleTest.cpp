/*
 * Checks the conversions between PC conventions and curses: attributes and characters of the video
 * memory turned into colours, pairs and glyphs, and curses key codes or raw escape sequences
 * turned into key strings. The cases call the conversion functions directly, so no terminal is set
 * up and the tests share no state.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/CellStyle.h"
#include "platform/ConsoleKeys.h"

#include <curses.h>

namespace {
char32_t TestGlyphs(uint8_t b) {
  switch (b) {
    case 0x01: return U'\u263A';
    case 0xB0: return U'\u2591';
    case 0xDB: return U'\u2588';
    case 0x07: return 0x07;  // a translator that leaves a control value
  }
  return b;
}
}  // namespace

TEST(CellStyleTest, PcAttributesBecomeCursesColours) {
  // The low three bits are the foreground, bit 3 its brightness, bits 4 to 6 the background and
  // bit 7 blink. PC and curses number colours differently: 0x1E is foreground 6 plus bright on
  // background 1, in curses yellow (3) on blue (4). With 8 colours brightness becomes bold; with
  // 16 it adds 8, giving 11.
  struct Case { uint8_t attr; bool sixteen; short fg, bg; bool bold, blink; };
  const Case cases[] = {
      {0x07, false, COLOR_WHITE, COLOR_BLACK, false, false},
      {0x1E, false, COLOR_YELLOW, COLOR_BLUE, true, false},   // yellow on blue
      {0x1E, true, COLOR_YELLOW + 8, COLOR_BLUE, false, false},
      {0x8C, false, COLOR_RED, COLOR_BLACK, true, true},      // blinking bright red
      {0x70, false, COLOR_BLACK, COLOR_WHITE, false, false},
      {0x43, true, COLOR_CYAN, COLOR_RED, false, false},
      {0x6D, true, COLOR_MAGENTA + 8, COLOR_YELLOW, false, false},  // brown background
      {0xF9, true, COLOR_BLUE + 8, COLOR_WHITE, false, true},
  };
  for (const Case& c : cases) {
    CellStyle s = StyleForAttribute(c.attr, c.sixteen);
    EXPECT_EQ(s.Foreground, c.fg) << int(c.attr);
    EXPECT_EQ(s.Background, c.bg) << int(c.attr);
    EXPECT_EQ(s.Bold, c.bold) << int(c.attr);
    EXPECT_EQ(s.Blink, c.blink) << int(c.attr);
  }
}

TEST(CellStyleTest, EachColourCombinationHasItsOwnPairAndGreyOnBlackIsTheDefault) {
  for (bool sixteen : {false, true}) {
    EXPECT_EQ(PairForStyle(StyleForAttribute(0x07, sixteen), sixteen), 0);
    std::set<short> pairs;
    for (int attr = 0; attr < 0x80; ++attr) {
      if (!sixteen && (attr & 0x08)) continue;  // bright is bold there, not a colour
      short pair = PairForStyle(StyleForAttribute(static_cast<uint8_t>(attr), sixteen), sixteen);
      EXPECT_GE(pair, 0);
      EXPECT_LT(pair, PairsNeeded(sixteen));
      pairs.insert(pair);
    }
    // There are 8 x 8 = 64 combinations, or 16 x 8 = 128. The numbers are in range and as many as
    // the range is long, so they fill it without a gap.
    EXPECT_EQ(static_cast<int>(pairs.size()), PairsNeeded(sixteen));
  }
}

TEST(CellStyleTest, CharactersBecomeTheirGlyphsAndControlValuesBlanks) {
  EXPECT_EQ(GlyphForCharacter(0xB0, TestGlyphs), U'\u2591');
  EXPECT_EQ(GlyphForCharacter(0x01, TestGlyphs), U'\u263A');
  EXPECT_EQ(GlyphForCharacter('A', TestGlyphs), U'A');
  EXPECT_EQ(GlyphForCharacter(0x00, TestGlyphs), U' ');
  EXPECT_EQ(GlyphForCharacter(0x07, TestGlyphs), U' ');
  EXPECT_EQ(GlyphForCharacter(0x9B, TestGlyphs), U' ');  // a C1 control from the translator
  EXPECT_EQ(GlyphForCharacter('A', nullptr), U'A');
  EXPECT_EQ(GlyphForCharacter(0xB0, nullptr), U'?');
}

TEST(ConsoleKeysTest, CursesKeyCodesBecomeScanCodes) {
  // An extended key is a 0 and then its scan code: F1 is 59, which is ';', and Up is 72, 'H'. The
  // length of 2 is given because a plain literal would end at the 0.
  const std::pair<int, std::string> table[] = {
      {KEY_F(1), std::string("\0;", 2)}, {KEY_F(2), std::string("\0<", 2)},
      {KEY_F(3), std::string("\0=", 2)}, {KEY_F(4), std::string("\0>", 2)},
      {KEY_F(10), std::string("\0D", 2)}, {KEY_UP, std::string("\0H", 2)},
      {KEY_DC, std::string("\0S", 2)},   {KEY_BACKSPACE, "\b"},
      {KEY_ENTER, "\r"},                 {KEY_MOUSE, ""},
      {KEY_RESIZE, ""},
  };
  for (const auto& [code, key] : table) EXPECT_EQ(KeyForCursesCode(code), key) << code;
}

TEST(ConsoleKeysTest, UnparsedFunctionKeySequencesAreRecognised) {
  struct Case { std::string afterEsc; EscapeMatch match; int scan; };
  // Prefix means that more bytes could still complete a key. None means that no key can come of
  // it, even where, as in OPx, a known sequence has one byte too many.
  const Case cases[] = {
      {"OP", EscapeMatch::Key, 59},   {"OS", EscapeMatch::Key, 62},
      {"[11~", EscapeMatch::Key, 59}, {"[14~", EscapeMatch::Key, 62},
      {"[[A", EscapeMatch::Key, 59},  {"[[D", EscapeMatch::Key, 62},
      {"[A", EscapeMatch::Key, 72},   {"O", EscapeMatch::Prefix, 0},
      {"[1", EscapeMatch::Prefix, 0}, {"[[", EscapeMatch::Prefix, 0},
      {"x", EscapeMatch::None, 0},    {"[99~", EscapeMatch::None, 0},
      {"OPx", EscapeMatch::None, 0},
  };
  for (const Case& c : cases) {
    std::string key;
    EXPECT_EQ(MatchEscapeSequence(c.afterEsc, key), c.match) << c.afterEsc;
    if (c.match == EscapeMatch::Key) {
      EXPECT_EQ(key, std::string({'\0', static_cast<char>(c.scan)})) << c.afterEsc;
    }
  }
}
