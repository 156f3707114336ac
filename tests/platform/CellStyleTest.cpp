/*
 * Checks how PC attributes, characters and keys are translated for and from curses. Attribute
 * bytes become styles and then colour pair numbers, character bytes become glyphs through a
 * translator function, and curses key codes or raw escape sequences become the door's keys. Most
 * cases sit in tables, so a new one is usually one more row.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/CellStyle.h"
#include "platform/ConsoleKeys.h"
#include "platform/KeySequence.h"

#include <curses.h>

namespace {
// Bytes not listed come back as their own value, which is how 0x9B reaches the glyph test as a C1
// control.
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
  struct Case { uint8_t attr; bool sixteen; short fg, bg; bool bold, blink; };
  // The low four bits are the foreground, the next three the background and the top bit blink. PC
  // and curses number colours differently: in 0x43 the PC's 4 is red and 3 is cyan, while curses
  // has 1 and 6. A bright foreground is bold with eight colours and adds 8 with sixteen.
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
    // The cast prints the attribute as a number instead of a character.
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
    // Stops below 0x80 because blink is no part of a colour pair. That leaves 128 attributes with
    // sixteen colours and 64 with eight.
    for (int attr = 0; attr < 0x80; ++attr) {
      if (!sixteen && (attr & 0x08)) continue;  // bright is bold there, not a colour
      short pair = PairForStyle(StyleForAttribute(static_cast<uint8_t>(attr), sixteen), sixteen);
      EXPECT_GE(pair, 0);
      EXPECT_LT(pair, PairsNeeded(sixteen));
      pairs.insert(pair);
    }
    // All pairs are in range, so this many different ones means no number goes unused.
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
  // Extended keys are a zero byte and a scan code, ';' being 59 for F1. The explicit length keeps
  // the zero from ending the string.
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

// Sequences curses does not know end where the key reader says; the table
// names the door's keys among them. A prefix is still in its sequence; "x"
// after ESC is Alt and x, and after ESC O P it is a key of its own.
TEST(ConsoleKeysTest, UnparsedFunctionKeySequencesAreRecognised) {
  struct Case { std::string afterEsc; int scan; bool prefix; };
  const Case cases[] = {
      {"OP", 59, false},   {"OS", 62, false},  {"[11~", 59, false}, {"[14~", 62, false},
      {"[[A", 59, false},  {"[[D", 62, false}, {"[A", 72, false},   {"O", 0, true},
      {"[1", 0, true},     {"[[", 0, true},    {"x", 0, false},     {"[99~", 0, false},
      {"OPx", 59, false},
  };
  for (const Case& c : cases) {
    KeySequenceReader reader(C1::Text);
    std::string key;
    // key keeps the last finished sequence. In "OPx" it is set at P, and the x must not report
    // Finished, or it would be overwritten.
    for (char byte : "\x1b" + c.afterEsc) {
      if (reader.Take(static_cast<uint8_t>(byte)) == KeySequenceReader::Step::Finished)
        key = KeyForSequence(reader.Bytes());
    }
    EXPECT_EQ(reader.InSequence(), c.prefix) << c.afterEsc;
    EXPECT_EQ(key, c.scan ? std::string({'\0', static_cast<char>(c.scan)}) : "") << c.afterEsc;
  }
}
