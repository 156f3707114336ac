// The caller's character set: the door's CP437 as UTF-8 on the way out, a
// UTF-8 terminal's characters as single CP437 keys on the way in.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "TermTestSupport.h"
#include "term/CallerCharset.h"

namespace {

using namespace std::string_literals;

std::string KeysOf(std::string_view bytes) {
  Utf8Keys keys;
  std::string out;
  for (char c : bytes)
    if (std::optional<uint8_t> key = keys.Take(static_cast<uint8_t>(c))) out += static_cast<char>(*key);
  return out;
}

// A line whose received bytes come in the pieces given; an empty piece is
// a look that finds the line empty.
struct ScriptedLine : PieceLine {
  int CharWaiting() override {
    if (at_ == current_.size() && !script.empty()) {
      current_ = script.front();
      script.erase(script.begin());
      at_ = 0;
    }
    return at_ < current_.size() ? 1 : 0;
  }
  uint8_t ReadChar() override { return CharWaiting() ? static_cast<uint8_t>(current_[at_++]) : 0; }
  std::vector<std::string> script;

 private:
  std::string current_;
  size_t at_ = 0;
};

}  // namespace

TEST(CallerCharsetTest, TheDoorsBytesAsUtf8) {
  const struct {
    const char* Title;
    std::string Door, Caller;
  } table[] = {
      {"ASCII and a colour sequence stay", "ab \x1b[1;33mZ~", "ab \x1b[1;33mZ~"},
      {"the banner's four shades", "\xb0\xb1\xb2\xdb", "░▒▓█"},
      {"the controls the screen acts on stay", "\r\n\b\a\f\t\x1b[2J", "\r\n\b\a\f\t\x1b[2J"},
      {"other low bytes are the PC's pictures", "\x01\x0e\x1a\x7f", "☺♫→⌂"},
      {"accents, box drawing, the top byte", "\x82\xc9\xcd\xbb\xe1\xff", "é╔═╗ß\u00a0"},
  };
  for (const auto& row : table) EXPECT_EQ(Cp437AsUtf8(row.Door), row.Caller) << row.Title;
}

// Every upper-half glyph sent comes back as its own byte when typed: the two
// directions read the one table.
TEST(CallerCharsetTest, EveryGlyphTypedIsItsOwnKey) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string glyph(1, static_cast<char>(byte));
    EXPECT_EQ(KeysOf(Cp437AsUtf8(glyph)), glyph) << byte;
  }
}

TEST(CallerCharsetTest, AUtf8CharacterIsOneKeyOrNone) {
  const struct {
    const char* Title;
    std::string Typed, Keys;
  } table[] = {
      {"ASCII, Enter, backspace, an arrow key", "a1\r\x7f\x1b[A", "a1\r\x7f\x1b[A"},
      {"an e acute is CP437's 82", "é", "\x82"},
      {"a shade", "▒", "\xb1"},
      {"no CP437 glyph: nothing", "€x", "x"},
      {"four bytes: nothing", "😀y", "y"},
      {"a picture of a control byte is no control key", "☺◘", ""},
      {"an overlong slash", "\xc0\xaf\xe0\x80\xaf" "b", "b"},
      {"a surrogate", "\xed\xa0\x80" "c", "c"},
      {"past U+10FFFF", "\xf4\x90\x80\x80" "d", "d"},
      {"a stray continuation", "\x80\xbf" "e", "e"},
      {"cut short by a key", "\xe2\x96" "f", "f"},
      {"a lead byte cut short by another character", "\xc3" "é", "\x82"},
      {"bytes never in UTF-8", "\xf8\xfe\xff" "g", "g"},
  };
  for (const auto& row : table) EXPECT_EQ(KeysOf(row.Typed), row.Keys) << row.Title;
}

TEST(CallerCharsetTest, Cp437PassesEveryByteAsItIs) {
  ScriptedLine inner;
  CharsetLine line(inner);
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  line.WriteText(all);
  EXPECT_EQ(inner.pieces, std::vector<std::string>{all});
  inner.script = {"\xc3\xa9" "a"};
  std::string keys;
  while (line.CharWaiting()) keys += static_cast<char>(line.ReadChar());
  EXPECT_EQ(keys, "\xc3\xa9" "a");
}

TEST(CallerCharsetTest, Utf8LineConvertsBothWays) {
  ScriptedLine inner;
  CharsetLine line(inner);
  line.Use(Charset::Utf8);
  line.WriteText("\x1b[1;37m\xdb\xdb ok\r\n");
  line.WriteText("plain");
  EXPECT_EQ(inner.pieces, (std::vector<std::string>{"\x1b[1;37m██ ok\r\n", "plain"}));

  // A character split over two reads is one key, once its last byte came.
  inner.script = {"\xe2\x96", "", "\x92" "x"};
  EXPECT_EQ(line.CharWaiting(), 0);
  EXPECT_EQ(line.CharWaiting(), 1);
  EXPECT_EQ(line.ReadChar(), 0xb1);
  EXPECT_EQ(line.ReadChar(), 'x');
  EXPECT_EQ(line.CharWaiting(), 0);

  // Type-ahead dropped or collected comes as keys too.
  inner.script = {"é€", "1"};
  EXPECT_EQ(line.TakeWaiting(100), "\x82" "1");
}

// Asked for more keys than wait, the line gives every one; asked for fewer,
// exactly as many: a character is two bytes here, not one.
TEST(CallerCharsetTest, Utf8TypeAheadGivesAsManyKeysAsAsked) {
  ScriptedLine inner;
  CharsetLine line(inner);
  line.Use(Charset::Utf8);
  std::string e;
  for (int i = 0; i < 40000; ++i) e += "é";
  auto keys = [](const std::string& taken) {
    return std::count(taken.begin(), taken.end(), '\x82') == static_cast<long>(taken.size()) ? taken.size() : 0;
  };
  inner.script = {e};
  EXPECT_EQ(keys(line.TakeWaiting(65536)), 40000u);
  EXPECT_EQ(line.CharWaiting(), 0);

  inner.script = {e + e + e};
  EXPECT_EQ(keys(line.TakeWaiting(65536)), 65536u);
  EXPECT_EQ(keys(line.TakeWaiting(65536)), 120000u - 65536u);
}
