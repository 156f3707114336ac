// The host game's backtick codes, converted for ANSI callers or removed.
#include "term/HostCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TermTestSupport.h"

namespace {

// Checks how backtick colour codes are rewritten as ANSI sequences, or dropped when the ansi
// argument is 0. Convert hands its own copy of the text to ConvertHostCodes, which changes it in
// place, and returns that copy. All calls in one test share the output state, and a sequence names
// the background only when it differs from the one last built there.
class HostCodesTest : public testing::Test, protected OutputRig {
 protected:
  std::string Convert(std::string text, int16_t ansi = 1) {
    ConvertHostCodes(output, ansi, text);
    return text;
  }
};

const std::string kRestoreCyan = "\x1b[0;36m";

TEST_F(HostCodesTest, RazorExample) {
  EXPECT_EQ(Convert("`$Ra`0zor"), "\x1b[1;33mRa\x1b[1;32mzor" + kRestoreCyan);
  EXPECT_EQ(Convert("`$Ra`0zor", 0), "Razor");
}

TEST_F(HostCodesTest, EveryCodeCharacterSelectsItsColour) {
  struct Code {
    char character;
    std::string sequence;
  };
  // Digits 1 to 7 give the dark colours and the other eight characters the bright ones. The
  // colours are numbered the PC way, so 1 is blue, which is 34 in ANSI.
  const std::vector<Code> table = {
      {'1', "\x1b[0;34m"}, {'2', "\x1b[0;32m"}, {'3', "\x1b[0;36m"}, {'4', "\x1b[0;31m"},
      {'5', "\x1b[0;35m"}, {'6', "\x1b[0;33m"}, {'7', "\x1b[0;37m"}, {'8', "\x1b[1;30m"},
      {'9', "\x1b[1;34m"}, {'0', "\x1b[1;32m"}, {'!', "\x1b[1;36m"}, {'@', "\x1b[1;31m"},
      {'#', "\x1b[1;35m"}, {'$', "\x1b[1;33m"}, {'%', "\x1b[1;37m"}};
  for (const auto& [character, sequence] : table) {
    EXPECT_EQ(Convert(std::string("`") + character + "x"), sequence + "x" + kRestoreCyan)
        << character;
  }
}

TEST_F(HostCodesTest, Conversions) {
  struct Case {
    std::string text;
    std::string ansi;
    std::string plain;
  };
  // An unknown code repeats the last colour, 31 after `4, or gives 30 when none came before. Any
  // backtick, even a lone last one, brings the restoring sequence.
  const std::vector<Case> cases = {
      {"no codes", "no codes", "no codes"},
      // The second backtick is the first code's character and starts a code.
      {"`4x``2y", "\x1b[0;31mx\x1b[0;31m\x1b[0;32my" + kRestoreCyan, "xy"},
      {"``2y", "\x1b[0;30m\x1b[0;32my" + kRestoreCyan, "y"},
      {"`Zab", "\x1b[0;30mab" + kRestoreCyan, "ab"},
      {"`4a`Zb", "\x1b[0;31ma\x1b[0;31mb" + kRestoreCyan, "ab"},
      {"ab`2", "ab\x1b[0;32m" + kRestoreCyan, "ab"},
      {"ab`", "ab" + kRestoreCyan, "ab"},
      {"`", kRestoreCyan, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Convert(c.text), c.ansi) << c.text;
    EXPECT_EQ(Convert(c.text, 0), c.plain) << c.text;
  }
}

// Only the memory of the last sequence built moves.
TEST_F(HostCodesTest, ChangesNoColourAndSendsNothing) {
  output.CurrentColor = {3, 1, 0};
  (void)output.BuildColorSequence(3, 5, 0);  // background 5 last built
  // Background 5 was built last, so 40 must be named, then 44 to return to background 1.
  EXPECT_EQ(Convert("`2x"), "\x1b[0;40;32mx\x1b[0;44;36m");
  EXPECT_EQ(output.CurrentColor, (ColorTriple{3, 1, 0}));
  EXPECT_EQ(output.BuildColorSequence(3, 1, 0), "\x1b[0;36m");  // background 1 is now the last built
  EXPECT_TRUE(line.pieces.empty());
}

TEST_F(HostCodesTest, ConvertingTwiceChangesNothingMore) {
  std::string once = Convert("`$Ra`0zor");
  EXPECT_EQ(Convert(once), once);
}

}  // namespace
