// Colour-coded output: the exact bytes, piece by piece, and the local copy.
#include "term/ColorOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TermTestSupport.h"

namespace {

using Pieces = std::vector<std::string>;

// Each test gets a new rig, so it starts with nothing sent and colour 3, 0, 0 in force. The tests
// change ansiMode in place, after the output was built.
class ColorOutputTest : public testing::Test, protected OutputRig {};

// Colour change to each foreground from the start state (steady, background
// 0 last sent), background 0, steady.
const std::vector<std::string> kForegroundSequences = {
    "\x1b[0;30m", "\x1b[0;34m", "\x1b[0;32m", "\x1b[0;36m", "\x1b[0;31m", "\x1b[0;35m",
    "\x1b[0;33m", "\x1b[0;37m", "\x1b[1;30m", "\x1b[1;34m", "\x1b[1;32m", "\x1b[1;36m",
    "\x1b[1;31m", "\x1b[1;35m", "\x1b[1;33m", "\x1b[1;37m"};

// The palette counts in the PC's order, with blue 1 and red 4, while ANSI has blue 34 and red 31.
// The sequence must translate, but the local attribute keeps the palette number. Colours 8 to 15
// repeat the first eight with intensity 1 in place of 0.
TEST_F(ColorOutputTest, EveryForegroundSendsItsSequenceAndShowsLocallyInThatColour) {
  for (int16_t fg = 0; fg < 16; ++fg) {
    PieceLine freshLine;
    LocalScreen freshScreen{video, host};
    ColorOutput fresh{freshScreen, freshLine, ansiMode};
    fresh.SetColor(fg, 0, 0);
    EXPECT_EQ(freshLine.pieces, Pieces{kForegroundSequences[fg]}) << "fg " << fg;
    EXPECT_EQ(NextGlyphAttribute(freshScreen, video), fg) << "fg " << fg;
  }
}

TEST_F(ColorOutputTest, SequenceLeavesOutWhatDidNotChange) {
  struct Step {
    int16_t fg, bg, blink;
    std::string sequence;
  };
  // The rows depend on their order, as each builds on the background and blink remembered from the
  // one before. In the last, blink turns on with "0;5;", then come intensity 1, background 42 for
  // 2 and foreground 34 for 9.
  const std::vector<Step> steps = {
      {3, 0, 1, "\x1b[0;5;36m"},        // blink on: its "0;" serves the intensity
      {12, 0, 1, "\x1b[1;31m"},         // blink unchanged
      {12, 0, 0, "\x1b[0;1;31m"},       // blink off resets first
      {3, 1, 0, "\x1b[0;44;36m"},       // new background
      {3, 1, 0, "\x1b[0;36m"},          // same background left out
      {3, 7, 0, "\x1b[0;47;36m"},       // the top of the range has its code
      {3, 8, 0, "\x1b[0;36m"},          // the one past it has none
      {14, 9, 0, "\x1b[1;33m"},         // no code for a background outside 0-7...
      {14, 0, 0, "\x1b[1;40;33m"},      // ...but it was remembered
      {9, 2, 1, "\x1b[0;5;1;42;34m"},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(output.BuildColorSequence(step.fg, step.bg, step.blink), step.sequence)
        << step.fg << "," << step.bg << "," << step.blink;
  }
  // Building a sequence updates what counts as last sent, but neither writes to the line nor
  // changes CurrentColor; that is left to SetColor.
  EXPECT_TRUE(line.pieces.empty());
  EXPECT_EQ(output.CurrentColor, (ColorTriple{3, 0, 0}));
}

TEST_F(ColorOutputTest, ForegroundOutsideThePaletteStillEndsTheSequence) {
  struct Case {
    int16_t fg;
    std::string sequence;
  };
  // The low four bits choose the colour: 16 gives 0, -1 and 255 give 15, and 1000 gives 8, which
  // is black with intensity.
  for (const auto& [fg, sequence] : {Case{16, "\x1b[0;30m"}, Case{-1, "\x1b[1;37m"},
                                     Case{255, "\x1b[1;37m"}, Case{1000, "\x1b[1;30m"}}) {
    EXPECT_EQ(output.BuildColorSequence(fg, 0, 0), sequence) << fg;
  }
}

TEST_F(ColorOutputTest, SetColorSendsEvenTheColourInForce) {
  output.SetColor(3, 0, 0);
  EXPECT_EQ(line.pieces, Pieces{"\x1b[0;36m"});
}

// The colour is still remembered for a plain caller, though neither the line nor the local screen
// changes: the next glyph keeps attribute 7.
TEST_F(ColorOutputTest, SetColorWithoutAnsiSendsNothing) {
  ansiMode = 0;
  output.SetColor(12, 1, 1);
  EXPECT_TRUE(line.pieces.empty());
  EXPECT_EQ(output.CurrentColor, (ColorTriple{12, 1, 1}));
  EXPECT_EQ(NextGlyphAttribute(screen, video), 7);
}

const std::string kMenuLine = std::string(28, ' ') + "|9|(|12|L|9|)|10|ook at inventory";

TEST_F(ColorOutputTest, MenuLineIsWrittenPieceByPieceLocalFirst) {
  std::vector<std::string> screenRowWhenSent;
  // The hook takes the local row at the moment a piece goes to the line. Seeing the piece already
  // there proves that the local screen is written first.
  line.onWrite = [&](std::string_view) { screenRowWhenSent.push_back(TrimmedRow(video, 1)); };
  output.PrintCoded(kMenuLine, LineEnd::NewLine);

  // Colour sequences, texts and the line end are separate pieces. The colour from before the call
  // comes back last, after the line end.
  const Pieces expected = {std::string(28, ' '), "\x1b[1;34m", "(", "\x1b[1;31m", "L",
                           "\x1b[1;34m", ")", "\x1b[1;32m", "ook at inventory", "\r\n",
                           "\x1b[0;36m"};
  EXPECT_EQ(line.pieces, expected);
  ASSERT_EQ(screenRowWhenSent.size(), expected.size());
  EXPECT_EQ(screenRowWhenSent[2], std::string(28, ' ') + "(");
  EXPECT_EQ(screenRowWhenSent[8], std::string(28, ' ') + "(L)ook at inventory");

  // The 28 blanks fill columns 1 to 28, so the opening bracket is at 29 and the L at 30.
  EXPECT_EQ(video.AttrAt(1, 29), 9);
  EXPECT_EQ(video.AttrAt(1, 30), 12);
  EXPECT_EQ(video.AttrAt(1, 31), 9);
  EXPECT_EQ(video.AttrAt(1, 32), 10);
  EXPECT_EQ(screen.Cursor().Row, 2);
  EXPECT_EQ(NextGlyphAttribute(screen, video), 3);
  EXPECT_EQ(output.CurrentColor, (ColorTriple{3, 0, 0}));
}

// The codes are taken out of the text even when no colour is sent, so a plain caller never sees
// the bars and numbers.
TEST_F(ColorOutputTest, MenuLineWithoutAnsiIsTextAndLineEndOnly) {
  ansiMode = 0;
  output.PrintCoded(kMenuLine, LineEnd::NewLine);
  EXPECT_EQ(line.pieces,
            (Pieces{std::string(28, ' '), "(", "L", ")", "ook at inventory", "\r\n"}));
  EXPECT_EQ(output.CurrentColor, (ColorTriple{3, 0, 0}));
}

TEST_F(ColorOutputTest, TextEndingInACodeRestoresAfterIt) {
  output.PrintCoded("|9|Your hit points: |15|", LineEnd::None);
  EXPECT_EQ(line.pieces,
            (Pieces{"\x1b[1;34m", "Your hit points: ", "\x1b[1;37m", "\x1b[0;36m"}));
  // The label is 17 characters long, so the 4 lands in column 18. Colour 0, 0, 0 here means the
  // colour in force, not black, which is why it shows in 3 and not in the 15 that ended the label.
  output.PrintInColor(0, 0, 0, "42", LineEnd::None);
  EXPECT_EQ(video.AttrAt(1, 18), 3);
  EXPECT_EQ(video.CharAt(1, 18), '4');
}

struct CodedCase {
  const char* name;
  std::string text;
  LineEnd lineEnd;
  std::string bytes;  // for an ANSI caller, from colour 3, 0, 0
};

void PrintTo(const CodedCase& c, std::ostream* os) { *os << c.name; }

// A code is at most two characters between bars, read as a number after any blanks; no number
// counts as 0. A bar that opens no such code ends the search, and the rest is written as it
// stands, later bars included. The old colour is sent again only if the last code left another one
// in force.
const std::vector<CodedCase> kCodedCases = {
    {"EmptyCodeIsBlack", "||x", LineEnd::None, "\x1b[0;30mx\x1b[0;36m"},
    {"TwoDigitCode", "|10|x", LineEnd::None, "\x1b[1;32mx\x1b[0;36m"},
    {"OneDigitCodeThenDigitText", "|1|0x", LineEnd::None, "\x1b[0;34m0x\x1b[0;36m"},
    {"LeadingBlanksInColourInForce", "  |9|x", LineEnd::None, "  \x1b[1;34mx\x1b[0;36m"},
    {"EndingInColourInForceRestoresNothing", "|3|same", LineEnd::NewLine, "\x1b[0;36msame\r\n"},
    {"NoBarIsPlainText", "plain", LineEnd::NewLine, "plain\r\n"},
    {"EmptyTextGivesLineEndOnly", "", LineEnd::NewLine, "\r\n"},
    {"LoneBarAtEndIsText", "ab|", LineEnd::None, "ab|"},
    {"UnclosedBarWritesTheRest", "|9|a|b", LineEnd::None, "\x1b[1;34ma|b\x1b[0;36m"},
    {"ThreeDigitsAreNoCode", "|9|ab|123|cd", LineEnd::NewLine, "\x1b[1;34mab|123|cd\r\n\x1b[0;36m"},
    {"NumberAfterBlank", "| 5|x", LineEnd::None, "\x1b[0;35mx\x1b[0;36m"},
    {"NoNumberIsBlack", "|ab|x", LineEnd::None, "\x1b[0;30mx\x1b[0;36m"},
    {"NegativeFoldsIntoPalette", "|-1|x", LineEnd::None, "\x1b[1;37mx\x1b[0;36m"},
};

class PrintCodedTest : public ColorOutputTest, public testing::WithParamInterface<CodedCase> {};

TEST_P(PrintCodedTest, BytesAndColourKept) {
  output.PrintCoded(GetParam().text, GetParam().lineEnd);
  // The pieces are joined because these cases are about the bytes; the split into pieces is
  // checked with the menu line.
  EXPECT_EQ(line.Joined(), GetParam().bytes);
  EXPECT_EQ(output.CurrentColor, (ColorTriple{3, 0, 0}));
  EXPECT_NE(NextGlyphAttribute(screen, video), -1);  // the screen is not left inside a sequence
}

INSTANTIATE_TEST_SUITE_P(Coded, PrintCodedTest, testing::ValuesIn(kCodedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColorOutputTest, PrintCodedRestoresBlinkAndBackground) {
  output.SetColor(14, 1, 1);
  line.pieces.clear();
  output.PrintCoded("|2|x", LineEnd::None);
  // Codes set a steady colour on background 0, so blink and background 1 must both be undone: "0;"
  // ends the blink, 40 is the background and 32 colour 2. Restoring 14, 1, 1 needs all parts
  // again: "0;5;" for blink, 1 for intensity, 44 and 33.
  EXPECT_EQ(line.Joined(), "\x1b[0;40;32mx\x1b[0;5;1;44;33m");
  EXPECT_EQ(output.CurrentColor, (ColorTriple{14, 1, 1}));
}

TEST_F(ColorOutputTest, PrintInColorLineEnds) {
  struct Case {
    std::string text;
    LineEnd lineEnd;
    std::string bytes;
  };
  // A new line adds only what the text's end lacks: \n after \r, \r after \n, nothing after \r\n.
  // Empty text gets a blank first. A single backspace rubs out one character and ignores the line
  // end asked for; two are sent unchanged.
  const std::vector<Case> cases = {
      {"", LineEnd::NewLine, " \r\n"},          {"", LineEnd::None, ""},
      {"abc", LineEnd::NewLine, "abc\r\n"},     {"abc", LineEnd::None, "abc"},
      {"abc\r\n", LineEnd::NewLine, "abc\r\n"}, {"abc\r", LineEnd::NewLine, "abc\r\n"},
      {"abc\n", LineEnd::NewLine, "abc\n\r"},   {"\b", LineEnd::NewLine, "\b \b"},
      {"\b", LineEnd::None, "\b \b"},        {"\b\b", LineEnd::None, "\b\b"},
  };
  for (const auto& c : cases) {
    line.pieces.clear();
    output.PrintInColor(0, 0, 0, c.text, c.lineEnd);
    // The message gives the length because the texts hold control characters.
    EXPECT_EQ(line.Joined(), c.bytes) << "text of " << c.text.size() << " flag " << static_cast<int>(c.lineEnd);
  }
}

TEST_F(ColorOutputTest, PrintInColorChangesColourOnlyWhenAskedForAnother) {
  output.PrintInColor(0, 0, 0, "a", LineEnd::None);
  output.PrintInColor(3, 0, 0, "b", LineEnd::None);
  EXPECT_EQ(line.pieces, (Pieces{"a", "b"}));
  // Unlike PrintCoded, this leaves the new colour in force: no restoring sequence follows the
  // text.
  output.PrintInColor(14, 0, 0, "c", LineEnd::None);
  EXPECT_EQ(line.pieces, (Pieces{"a", "b", "\x1b[1;33m", "c"}));
  EXPECT_EQ(output.CurrentColor, (ColorTriple{14, 0, 0}));
  EXPECT_EQ(video.AttrAt(1, 3), 14);
}

TEST_F(ColorOutputTest, ClearScreenAnsiSendsEraseToTheCallerOnly) {
  output.PrintCoded("abc", LineEnd::NewLine);
  // Set on the local screen directly, so it differs from the output's own colour 3 and shows which
  // of the two the cleared cells take.
  screen.SetAttribute(0x1F);
  line.pieces.clear();
  output.ClearScreen();
  EXPECT_EQ(line.pieces, Pieces{"\x1b[2J\x1b[H"});  // ESC[2J alone leaves the cursor on most terminals
  EXPECT_EQ(TrimmedRow(video, 1), "");
  EXPECT_EQ(video.AttrAt(1, 1), 0x1F);
  EXPECT_EQ(screen.Cursor().Row, 1);
  EXPECT_EQ(screen.Cursor().Column, 1);
  EXPECT_EQ(NextGlyphAttribute(screen, video), 0x1F);  // a form feed through the screen would make it 7
}

// The form feed goes to the caller alone; the local screen is cleared another way and keeps its
// attribute, as with ANSI.
TEST_F(ColorOutputTest, ClearScreenPlainSendsFormFeed) {
  ansiMode = 0;
  screen.SetAttribute(0x1F);
  output.ClearScreen();
  EXPECT_EQ(line.pieces, Pieces{"\x0c"});
  EXPECT_EQ(NextGlyphAttribute(screen, video), 0x1F);
}

// Goes through every call here that could send a colour or an erase, with colours other than the
// one in force, so that none is skipped as unchanged.
TEST_F(ColorOutputTest, PlainCallerGetsNoEscapeFromUs) {
  ansiMode = 0;
  output.SetColor(12, 0, 0);
  output.PrintCoded("|9|a|10|b", LineEnd::NewLine);
  output.PrintInColor(14, 1, 1, "c", LineEnd::NewLine);
  output.ClearScreen();
  EXPECT_EQ(line.Joined().find('\x1b'), std::string::npos);
}

}  // namespace
