// What the keyboard or the line gave, as a key.
#include "term/KeyPress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks that raw input, one byte or a NUL with a scan code, becomes the right kind of key or none
// at all.
struct RawKey {
  std::string raw;
  std::optional<KeyPress> key;
};

TEST(KeyPress, FromWhatTheKeyboardOrTheLineGave) {
  // A function key's number is its scan code less 58: 59 gives 1 and 68 gives 10. Code 58 would
  // give 0 and is refused.
  const RawKey cases[] = {
      {"a", KeyPress::Character('a')},       {" ", KeyPress::Character(' ')},
      {"z", KeyPress::Character('z')},       {"{", std::nullopt},
      {"\r", KeyPress::Enter()},             {"\b", KeyPress::Backspace()},
      {"\x7f", KeyPress::Backspace()},       {"\x1b", std::nullopt},
      {"", std::nullopt},                    {std::string{'\0', 59}, KeyPress::Function(1)},
      {std::string{'\0', 62}, KeyPress::Function(4)}, {std::string{'\0', 68}, KeyPress::Function(10)},
      {std::string{'\0', 58}, std::nullopt}, {std::string{'\0', 72}, std::nullopt},  // an arrow
  };
  for (const RawKey& c : cases) EXPECT_EQ(KeyOfInput(c.raw), c.key) << testing::PrintToString(c.raw);
}

TEST(KeyPress, OnlyACharacterHasACharacterAndOnlyAFunctionKeyANumber) {
  EXPECT_EQ(KeyPress::Character('q').Char(), 'q');
  EXPECT_EQ(KeyPress::Character('q').Number(), 0);
  EXPECT_EQ(KeyPress::Function(3).Number(), 3);
  EXPECT_EQ(KeyPress::Function(3).Char(), '\0');
  EXPECT_EQ(KeyPress::Enter().Char(), '\0');
  // Both hold the value 1, so equality has to compare the kind as well.
  EXPECT_NE(KeyPress::Function(1), KeyPress::Character(1));
}

}  // namespace
