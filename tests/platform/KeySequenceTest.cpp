// Where a key's sequence ends, byte by byte: K the byte is a key of its
// own, s it goes on in a sequence, F it finished one.
#include "platform/KeySequence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs KeySequenceReader over byte strings and checks where it decides that a key ends. Steps
// makes a new reader for each call and writes one letter per byte, so a result lines up with its
// input while state carries from byte to byte. The second test keeps one reader throughout and
// looks at its stored bytes, at CutShort and at the size limit.
std::string Steps(std::string_view bytes, C1 c1 = C1::Text) {
  KeySequenceReader reader(c1);
  std::string steps;
  for (char byte : bytes) {
    switch (reader.Take(static_cast<uint8_t>(byte))) {
      case KeySequenceReader::Step::Key: steps += 'K'; break;
      case KeySequenceReader::Step::InSequence: steps += 's'; break;
      case KeySequenceReader::Step::Finished: steps += 'F'; break;
    }
  }
  return steps;
}

TEST(KeySequenceTest, WhereEachKeyEnds) {
  struct Case {
    const char* name;
    std::string bytes, steps;
    C1 c1 = C1::Text;
  };
  // A byte that breaks off a sequence counts as a key itself, and so do those after it: in
  // "\x1b[1:5~" the first three bytes give "sss", then ':', '5' and '~' give "KKK". An ESC inside
  // a sequence gives 's' instead, as it begins the next one.
  const Case cases[] = {
      {"plain keys", "a\r\x7f", "KKK"},
      {"CSI with parameters", "\x1b[1;5Cx", "sssssFK"},
      {"SS3", "\x1bOPx", "ssFK"},
      {"SS3 with parameters", "\x1bO1;2Px", "sssssFK"},
      {"Linux console F1", "\x1b[[Ax", "sssFK"},
      {"rxvt's shifted key", "\x1b[7$x", "sssFK"},
      {"VT52 arrow", "\x1b" "Ax", "sFK"},
      {"VT52 keypad", "\x1b?ux", "ssFK"},
      {"Alt and a letter", "\x1bkx", "sKK"},
      {"Alt and a blank", "\x1b x", "sKK"},
      {"ESC then Enter or Backspace", "\x1b\r\x1b\x7f", "sKsK"},
      {"a control ends a sequence", "\x1b[12\rx", "ssssKK"},
      {"a byte the parser would ignore ends it", "\x1b[1:5~", "sssKKK"},
      {"text past ASCII ends it", "\x1b[1\xe9x", "sssKK"},
      {"ESC starts afresh", "\x1b[1\x1b[A", "sssssF"},
      {"8-bit CSI", "\x9b" "A\x1b[1\x9b" "B", "sFssssF", C1::Controls},
      {"8-bit SS3 with parameters", "\x8f" "1;2P", "ssssF", C1::Controls},
      {"8-bit bytes as text", "\x9b" "A", "KK"},
  };
  for (const Case& c : cases) EXPECT_EQ(Steps(c.bytes, c.c1), c.steps) << c.name;
}

// The bytes of the finished key, and a sequence cut short goes no further.
TEST(KeySequenceTest, BytesAndCutShort) {
  KeySequenceReader reader(C1::Text);
  // The plain 'a' comes first to show that Bytes holds just the latest key.
  for (char byte : std::string("a\x1b[15~")) reader.Take(static_cast<uint8_t>(byte));
  EXPECT_EQ(reader.Bytes(), "\x1b[15~");
  reader.Take('\x1b');
  reader.Take('[');
  EXPECT_TRUE(reader.InSequence());
  reader.CutShort();
  EXPECT_FALSE(reader.InSequence());
  // Had the sequence still been open, '5' would have been a parameter and given InSequence.
  EXPECT_EQ(reader.Take('5'), KeySequenceReader::Step::Key);
  std::string flood = "\x1b[";
  // Makes 102 bytes with no final, which must exceed MaxBytes for the check to mean anything:
  // storing stops at the limit, yet the sequence stays open.
  flood += std::string(100, '1');
  for (char byte : flood) reader.Take(static_cast<uint8_t>(byte));
  EXPECT_EQ(reader.Bytes().size(), KeySequenceReader::MaxBytes);
  EXPECT_TRUE(reader.InSequence());
}

}  // namespace
