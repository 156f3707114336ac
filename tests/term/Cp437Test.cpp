// The glyph table that draws the cell buffer on a UTF-8 terminal.
#include "term/Cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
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

// The C library's own code page 437 codec, byte by byte; none when it
// has no such codec or no character for the byte.
std::optional<char32_t> LibraryCp437(uint8_t byte) {
  iconv_t codec = iconv_open("UTF-32LE", "CP437");
  if (codec == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t inLeft = sizeof in, outLeft = sizeof out;
  size_t done = iconv(codec, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(codec);
  if (done == static_cast<size_t>(-1) || outLeft != 0) return std::nullopt;
  return char32_t{out[0]} | char32_t{out[1]} << 8 | char32_t{out[2]} << 16 | char32_t{out[3]} << 24;
}

// The printable half against a table that is not ours: the codec gives
// control codes for 00-1F and 7F, where the screen draws pictures (above).
TEST(Cp437Test, PrintableBytesMatchTheLibraryCodec) {
  ASSERT_TRUE(LibraryCp437('A').has_value()) << "no CP437 codec in the C library";
  for (int byte = 0x20; byte < 0x100; ++byte) {
    if (byte == 0x7F) continue;
    std::optional<char32_t> expected = LibraryCp437(static_cast<uint8_t>(byte));
    ASSERT_TRUE(expected.has_value()) << "byte " << byte;
    EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(byte)), *expected) << "byte " << byte;
  }
}

}  // namespace
