// Transcripts of the escape parser: bytes in, the events they give out, the
// same however the bytes are split between feeds.
#include "platform/EscapeParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Feeds byte strings to EscapeParser and compares the calls its handler receives with expected
// text. Transcript turns each Print, Execute and Dispatch into strings, so a whole run is compared
// as one vector; kCases pairs inputs with such vectors, and TranscriptTest gives every run a new
// parser and transcript. Shown writes bytes outside 0x20 to 0x7E in hex, 0x9b as <9b>, so they
// stay readable in a failure. The other tests follow the parser's states, the default passed to
// Param, and PlainControlSequence's lengths against what Feed dispatches.
std::string Shown(uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) return std::string(1, static_cast<char>(byte));
  char hex[8];
  std::snprintf(hex, sizeof hex, "<%02x>", byte);
  return hex;
}

// Events as text: "text:ab" for a run of printed bytes, "exec:0d", and
// "CSI[marker|params|intermediates|final]" or "ESC[intermediates|final";
// a parameter left empty shows as nothing between its ';'.
struct Transcript : EscapeSequenceHandler {
  void Print(uint8_t byte) override {
    // Printed bytes join the last entry while it is text; an exec or sequence entry in between
    // makes the next byte start a new one.
    if (events.empty() || !events.back().starts_with("text:")) events.push_back("text:");
    events.back() += Shown(byte);
  }
  void Execute(uint8_t control) override {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02x", control);
    events.push_back(std::string("exec:") + hex);
  }
  void Dispatch(const EscapeSequence& s) override {
    std::string text = s.What() == EscapeSequence::Kind::Csi ? "CSI[" : "ESC[";
    if (s.What() == EscapeSequence::Kind::Csi) {
      // A marker of 0 means there is none; appending it would put a NUL into the text.
      if (s.PrivateMarker()) text += static_cast<char>(s.PrivateMarker());
      text += "|";
      for (size_t i = 0; i < s.ParamCount(); ++i) {
        if (i > 0) text += ";";
        // The default of -1 tells an empty parameter from a given number: for ";5" the first adds
        // nothing, then ";" and "5" follow, giving "CSI[|;5||H]".
        if (int value = s.Param(i, -1); value >= 0) text += std::to_string(value);
      }
      text += "|";
    }
    text += std::string(s.Intermediates()) + "|" + Shown(s.Final()) + "]";
    events.push_back(text);
  }
  std::vector<std::string> events;
};

struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> events;
  C1 c1 = C1::Text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// failures then show the name rather than the raw members.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Builds "1;2;...;20m" after the introducer, four parameters more than the expected sixteen. It
// must be defined before kCases, which copies it during static initialisation in order of
// definition.
const std::string k20Params = [] {
  std::string s = "\x1b[";
  for (int i = 1; i <= 20; ++i) s += std::to_string(i) + (i < 20 ? ";" : "m");
  return s;
}();

// Each input must leave the parser in ground, as the test checks that too. Literals are split
// where a hex digit follows an escape: "\x1b" "7" is two bytes, while "\x1b7" would be read as a
// single, too large escape.
const std::vector<Case> kCases = {
    {"TextAndControls", "ab\r\n\x7f\xb0", {"text:ab", "exec:0d", "exec:0a", "text:<7f><b0>"}},
    {"ColourThenText", "\x1b[1;31mX", {"CSI[|1;31||m]", "text:X"}},
    {"EmptyAndMissingParameters", "\x1b[;5H\x1b[m\x1b[5;H", {"CSI[|;5||H]", "CSI[|||m]", "CSI[|5;||H]"}},
    {"PrivateMarker", "\x1b[?25h\x1b[>c", {"CSI[?|25||h]", "CSI[>|||c]"}},
    {"Intermediate", "\x1b[2 q\x1b[7$x", {"CSI[|2| |q]", "CSI[|7|$|x]"}},
    {"EscapeSequences", "\x1b(B\x1bM\x1b" "7", {"ESC[(|B]", "ESC[|M]", "ESC[|7]"}},
    {"Vt52ArrowAndPf1", "\x1b" "A\x1bPq", {"ESC[|A]", "ESC[|P]", "text:q"}},
    {"LinuxConsoleF1EndsAtTheSecondBracket", "\x1b[[A", {"CSI[|||[]", "text:A"}},
    {"Ss3IsATwoByteEscape", "\x1bOP", {"ESC[|O]", "text:P"}},
    {"ControlInsideIsExecutedAndTheSequenceGoesOn", "\x1b[1\r;2H\x1b\n7",
     {"exec:0d", "CSI[|1;2||H]", "exec:0a", "ESC[|7]"}},
    {"DelInsideIsIgnored", "\x1b[1\x7f;2H\x1b\x7f" "7", {"CSI[|1;2||H]", "ESC[|7]"}},
    {"CanAndSubCancel", "\x1b[12\x18" "A\x1b(\x1a" "B", {"exec:18", "text:A", "exec:1a", "text:B"}},
    {"EscRestarts", "\x1b[12\x1b[3A\x1b\x1b" "7", {"CSI[|3||A]", "ESC[|7]"}},
    {"MalformedSequencesAreIgnoredToTheirFinal", "\x1b[1:2mA\x1b[1?5HB\x1b[1 5HC\x1b[:mD",
     {"text:ABCD"}},
    {"ThreeIntermediatesIgnoreTheSequence", "\x1b[1 !\"qA\x1b !\"#BC", {"text:AC"}},
    {"ParametersPastTheLimitAreDropped", k20Params, {"CSI[|1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16||m]"}},
    {"LargeValuesAreHeld", "\x1b[99999999;0007H", {"CSI[|65535;7||H]"}},
    {"TextPastAsciiEndsASequence", "\x1b[12\xb0" "A\x1b\x9b" "B\x1b(\xe9",
     {"text:<b0>A<9b>B<e9>"}},
    {"EightBitCsi", "\x9b" "5A\x9b[A", {"CSI[|5||A]", "CSI[|||[]", "text:A"}, C1::Controls},
    {"EightBitControlsEndASequence", "\x1b[1\x85" "A\x8fP\x9c" "B",
     {"exec:85", "text:A", "exec:8f", "text:PB"}, C1::Controls},
    {"EightBitCsiIsTextInCp437", "\x9b" "5A", {"text:<9b>5A"}},
};

// Each Case becomes a test of its own, so a failure names the input that caused it.
class TranscriptTest : public testing::TestWithParam<Case> {};

// Whole, split in two at every offset, and a byte at a time.
TEST_P(TranscriptTest, EventsWhereverTheBytesAreSplit) {
  const Case& c = GetParam();
  // The bound is inclusive, so the first and last rounds pass an empty piece to one of the feeds;
  // four bytes give five rounds.
  for (size_t split = 0; split <= c.bytes.size(); ++split) {
    Transcript transcript;
    EscapeParser parser(c.c1);
    parser.Feed(std::string_view(c.bytes).substr(0, split), transcript);
    parser.Feed(std::string_view(c.bytes).substr(split), transcript);
    EXPECT_EQ(transcript.events, c.events) << "split at " << split;
    EXPECT_TRUE(parser.InGround()) << "split at " << split;
  }
  Transcript transcript;
  EscapeParser parser(c.c1);
  // This goes through the overload of Feed that takes a single byte, which the split feeds above
  // don't call directly.
  for (char byte : c.bytes) parser.Feed(static_cast<uint8_t>(byte), transcript);
  EXPECT_EQ(transcript.events, c.events) << "byte by byte";
}

// GoogleTest needs these names to be unique and free of spaces and punctuation, which limits what
// a Case may be called.
INSTANTIATE_TEST_SUITE_P(Parser, TranscriptTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The states a key's bytes pass through, as the diagram names them; a user
// that knows a sequence was cut short takes the parser back to ground.
TEST(EscapeParserTest, StatesAndAbandon) {
  Transcript transcript;
  EscapeParser parser(C1::Text);
  using S = EscapeParser::State;
  // One parser takes all the steps, so each state depends on the bytes before it. The '0' is a
  // parameter byte after the intermediate '$', which spoils the sequence; '~' then ends it without
  // an event.
  const std::pair<char, S> steps[] = {{'\x1b', S::Escape},     {'[', S::CsiEntry},       {'1', S::CsiParam},
                                      {'$', S::CsiIntermediate}, {'0', S::CsiIgnore},    {'~', S::Ground},
                                      {'\x1b', S::Escape},     {' ', S::EscapeIntermediate}};
  for (auto [byte, state] : steps) {
    parser.Feed(static_cast<uint8_t>(byte), transcript);
    EXPECT_EQ(parser.Where(), state) << Shown(static_cast<uint8_t>(byte));
  }
  // The steps stop inside an escape sequence. Without this call 'F' would be its final byte and be
  // dispatched instead of printed.
  parser.Abandon();
  parser.Feed('F', transcript);
  EXPECT_EQ(transcript.events, std::vector<std::string>{"text:F"});
}

// A user's own default stands in for an empty or missing parameter.
TEST(EscapeParserTest, ParametersWithADefault) {
  struct Last : EscapeSequenceHandler {
    void Print(uint8_t) override {}
    void Execute(uint8_t) override {}
    void Dispatch(const EscapeSequence& s) override {
      // The bound runs one past the last parameter on purpose, to ask for a missing one: "12;;3"
      // has three, so indexes 0 to 3 give 12, 1, 3, 1.
      for (size_t i = 0; i <= s.ParamCount(); ++i) params.push_back(s.Param(i, 1));
    }
    std::vector<int> params;
  } last;
  EscapeParser parser(C1::Text);
  parser.Feed("\x1b[12;;3H", last);
  EXPECT_EQ(last.params, (std::vector<int>{12, 1, 3, 1}));
}

// A plain control sequence found whole at the front is the one sequence
// Feed dispatches from those bytes, with those parameter bytes.
TEST(EscapeParserTest, PlainControlSequenceIsWhatFeedDispatches) {
  // Counts every kind of event, so a stray print or control shows up as well as a second dispatch.
  struct Last : EscapeSequenceHandler {
    void Print(uint8_t) override { ++events; }
    void Execute(uint8_t) override { ++events; }
    void Dispatch(const EscapeSequence& s) override {
      ++events;
      params = s.ParamBytes();
      plain = s.What() == EscapeSequence::Kind::Csi && s.Intermediates().empty();
    }
    int events = 0;
    std::string params;
    bool plain = false;
  };
  // The longest run of parameter bytes still accepted; the case with one more expects 0.
  const std::string longest = "\x1b[" + std::string(EscapeSequence::MaxParamBytes, '7') + "m";
  // Each number is the length of the sequence at the front, final byte included: 2 + 9 + 1 = 12
  // for the first, with "gold" left out. It is 0 for a marker, an intermediate, a colon, a control
  // inside, an unfinished sequence, an 8-bit introducer or text in front.
  const std::pair<std::string, size_t> cases[] = {
      {"\x1b[0;1;44;33mgold", 12}, {"\x1b[mX", 3},  {"\x1b[[A", 3},    {"\x1b[;5H\x1b[m", 5},
      {longest, longest.size()},      {"\x1b[" + std::string(EscapeSequence::MaxParamBytes + 1, '7') + "m", 0},
      {"\x1b[?25h", 0},              {"\x1b[2 q", 0}, {"\x1b[1:2m", 0},  {"\x1b[1\r;2H", 0},
      {"\x1b[12", 0},                {"\x1b[", 0},    {"\x1b" "A", 0},   {"\x9b" "5A", 0},
      {"\x1b[1\xb0m", 0},           {"x\x1b[m", 0},
  };
  for (const auto& [bytes, length] : cases) {
    EXPECT_EQ(EscapeParser::PlainControlSequence(bytes), length) << testing::PrintToString(bytes);
    if (length == 0) continue;
    Last last;
    EscapeParser parser(C1::Controls);
    // Only the measured bytes are fed, so the text after them can't add to the count of events.
    parser.Feed(std::string_view(bytes).substr(0, length), last);
    EXPECT_EQ(last.events, 1) << testing::PrintToString(bytes);
    EXPECT_TRUE(last.plain && parser.InGround()) << testing::PrintToString(bytes);
    // Leaves out the two introducer bytes and the final one: length 12 compares nine bytes from
    // offset 2, and length 3 compares an empty string.
    EXPECT_EQ(last.params, bytes.substr(2, length - 3)) << testing::PrintToString(bytes);
  }
}

}  // namespace
