// The glyph table that draws the cell buffer on a UTF-8 terminal.
#include "term/Cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437Test, KnownGlyphs) {
  struct Glyph {
    uint8_t byte;
    char32_t unicode;
  };
  for (auto [byte, unicode] : {Glyph{0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'}, {0x03, U'♥'},
                               {0x0A, U'◙'}, {0x1F, U'▼'}, {0x20, U' '}, {0x41, U'A'},
                               {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0xB0, U'░'},
                               {0xB1, U'▒'}, {0xB2, U'▓'}, {0xC4, U'─'}, {0xC9, U'╔'},
                               {0xDB, U'█'}, {0xDF, U'▀'}, {0xE1, U'ß'}, {0xFE, U'■'},
                               {0xFF, U'\u00A0'}}) {
    EXPECT_EQ(Cp437ToUnicode(byte), unicode) << "byte " << int{byte};
  }
}

// Every byte draws as a printable character of its own (NUL shows blank,
// like the space): a missing or doubled table line breaks this.
TEST(Cp437Test, EveryByteIsPrintableAndDistinct) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    char32_t unicode = Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_GE(unicode, U' ') << "byte " << byte;
    EXPECT_FALSE(unicode >= 0x7F && unicode < 0xA0) << "byte " << byte;
    seen.insert(unicode);
  }
  EXPECT_EQ(seen.size(), 255u);
}

}  // namespace
