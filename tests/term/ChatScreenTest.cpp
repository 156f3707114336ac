// The chat's frame over the caller's screen, what each side's keys make of
// a line, and the screen drawn again from the local screen's copy.
#include <gtest/gtest.h>

#include "TermTestSupport.h"
#include "term/ChatScreen.h"
#include "term/ScreenCopy.h"

namespace {

// Keys of one side, one string each, and the lines said after them.
struct KeyCase {
  const char* Name;
  std::vector<std::string> Keys;
  std::deque<std::string> Said;
};

void PrintTo(const KeyCase& keyCase, std::ostream* out) { *out << keyCase.Name; }

class ChatKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(ChatKeys, MakeTheLineSaid) {
  OutputRig rig;
  ChatScreen chat(rig.output);
  chat.Open();
  for (const std::string& key : GetParam().Keys) chat.Key(ChatSide::SysOp, key);
  EXPECT_EQ(chat.Said(), GetParam().Said);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ChatKeys,
    testing::Values(
        KeyCase{"EnterSaysTheLine", {"h", "i", "\r"}, {"SysOp: hi"}},
        KeyCase{"EnterOnNothingSaysNothing", {"\r", "\r"}, {}},
        KeyCase{"BackspaceAndDeleteTakeOneBack", {"a", "b", "\b", "c", "\x7f", "d", "\r"}, {"SysOp: ad"}},
        KeyCase{"BackspaceOnNothingDoesNothing", {"\b", "x", "\r"}, {"SysOp: x"}},
        // Control bytes, escape, bytes of another character set and extended
        // keys (F1, an arrow) are no text.
        KeyCase{"ControlAndOtherKeysAreDropped",
                {"a", "\x1b", "\x07", "\x0c", std::string(1, '\0'), std::string{'\0', 59}, std::string{'\0', 72},
                 "\x9b", "\xff", "b", "\r"},
                {"SysOp: ab"}},
        KeyCase{"PrintableAsciiIsKept", {" ", "~", "|", "{", "\r"}, {"SysOp:  ~|{"}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.Name; });

TEST(ChatScreen, ALineStopsAtItsLengthAndOnlyTheNewestLinesStay) {
  OutputRig rig;
  ChatScreen chat(rig.output);
  chat.Open();
  for (size_t i = 0; i < ChatScreen::MaxLine + 5; ++i) chat.Key(ChatSide::Caller, "x");
  chat.Key(ChatSide::Caller, "\r");
  EXPECT_EQ(chat.Said().back(), "You: " + std::string(ChatScreen::MaxLine, 'x'));
  for (int i = 0; i < ChatScreen::LinesShown + 3; ++i) {
    chat.Key(ChatSide::SysOp, std::string(1, static_cast<char>('a' + i)));
    chat.Key(ChatSide::SysOp, "\r");
  }
  ASSERT_EQ(chat.Said().size(), static_cast<size_t>(ChatScreen::LinesShown));
  EXPECT_EQ(chat.Said().front(), "SysOp: d");
  // The newest line at the bottom of the frame, which stays in its rows and
  // off the screen's first and last columns.
  EXPECT_NE(TrimmedRow(rig.video, ChatScreen::TopRow + ChatScreen::LinesShown).find("SysOp: o"), std::string::npos);
  for (int row = 1; row <= 24; ++row) {
    const bool inFrame = row >= ChatScreen::TopRow && row <= ChatScreen::BottomRow;
    if (!inFrame) {
      EXPECT_EQ(TrimmedRow(rig.video, row), "") << "row " << row;
    } else {
      EXPECT_EQ(rig.video.CharAt(row, 1), ' ') << "row " << row;
      EXPECT_EQ(rig.video.CharAt(row, 80), ' ') << "row " << row;
    }
  }
}

// A screen in several colours, with a full row and a prompt on the bottom
// row, covered by a chat: the redraw gives back every cell of rows 1 to 24,
// the cursor and the attribute, and scrolls nothing.
TEST(ScreenCopy, RedrawAfterAChatGivesBackEveryCell) {
  OutputRig rig;
  rig.screen.LocalWrite(Esc("[1;33;44mYellow on blue") + Esc("[0;5;31m blinking red") + "\r\n");
  rig.screen.LocalWrite(Esc("[0;32m") + std::string(80, '#'));
  rig.screen.LocalWrite(Esc("[7;1H") + Esc("[0;7;36mreversed") + Esc("[0m") + "\xC9\xCD\xBB");
  rig.screen.LocalWrite(Esc("[10;1H") + Esc("[0;46m") + Esc("[K") + Esc("[0;37m"));
  rig.screen.LocalWrite(Esc("[24;1H") + Esc("[1;37mHow much? ") + "12");
  const ScreenCopy before = CopyScreen(rig.video, rig.screen);

  ChatScreen chat(rig.output);
  chat.Open();
  chat.Key(ChatSide::SysOp, "h");
  chat.Key(ChatSide::SysOp, "\r");
  ASSERT_NE(rig.video.Bytes, before.Cells.Bytes);

  rig.output.WritePiece(RedrawBytes(before, rig.video, 24));
  for (int row = 1; row <= 24; ++row)
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(rig.video.CharAt(row, column), before.Cells.CharAt(row, column)) << row << "," << column;
      ASSERT_EQ(rig.video.AttrAt(row, column), before.Cells.AttrAt(row, column)) << row << "," << column;
    }
  EXPECT_EQ(rig.screen.Cursor().Row, before.Cursor.Row);
  EXPECT_EQ(rig.screen.Cursor().Column, before.Cursor.Column);
  EXPECT_EQ(rig.screen.Attribute(), before.Attribute);
}

TEST(ScreenCopy, RowsThatDidNotChangeAreNotSent) {
  OutputRig rig;
  rig.screen.LocalWrite("same");
  const ScreenCopy before = CopyScreen(rig.video, rig.screen);
  EXPECT_EQ(RedrawBytes(before, rig.video, 24), AttributeSequence(7) + Esc("[1;5H"));
}

}  // namespace
