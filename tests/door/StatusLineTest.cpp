/*
 * Draws the status line into a plain video memory and reads row 25 back, cell by cell. The first
 * tests write the pieces of the row directly, checking columns, cutting and the cursor; the next
 * go through the line object, which remembers what it last drew and skips a redraw that would show
 * nothing new. The last ones check the text of the debug line alone, with its field widths and its
 * error for a flag outside the table.
 */
#include "door/StatusLine.h"

#include <gtest/gtest.h>

#include "DoorTestSupport.h"
#include "platform/RuntimeError.h"

namespace {

// Drops what the screen would send to the caller and its tones, since these tests look only at the
// video memory.
struct NullScreenHost : LocalScreenHost {
  void SendToCaller(std::string_view) override {}
  void Tone(int, int) override {}
};

// A row of blanks gives an empty text, because npos + 1 wraps to 0. The zeros of cells never
// written are not blanks and stay.
std::string Trimmed(const VideoMemory& video, int row) {
  std::string text = RowText(video, row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Members are built in the order they are declared, so the video memory and the host must stand
// before the screen that is given them.
class StatusRowTest : public ::testing::Test {
 protected:
  VideoMemory video;
  NullScreenHost screenHost;
  LocalScreen screen{video, screenHost};
};

TEST_F(StatusRowTest, NormalLineCells) {
  // The padding of the door name is trimmed and one blank put before the version, which has a
  // leading blank of its own here, hence two blanks between them. Strings count from 0 and columns
  // from 1, so offset 30 is column 31.
  WriteStatusRow(video, screen, StatusLineAttribute,
                 NormalStatusPieces(PadText("Bob the Caller", 50), PadText("Tam's Pawn Shop", 30),
                                    PadText(" v1.0", 10), 30));
  std::string row = RowText(video, 25);
  EXPECT_EQ(row.substr(0, 15), " Bob the Caller");
  EXPECT_EQ(row.substr(30, 21), "Tam's Pawn Shop  v1.0");  // from column 31
  EXPECT_EQ(row.substr(66, 12), "TimeLeft: 30");           // columns 67 to 78
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(video.AttrAt(25, column), 0x2F) << column;
  EXPECT_EQ(video.CharAt(24, 1), 0);  // nothing outside row 25
}

TEST_F(StatusRowTest, DoorNameOverwritesALongCallerName) {
  // The 50 characters run from column 2 to 51. The door name and version are 21 characters from
  // column 31, so they cover the rest of the caller's name exactly and only 29 of its characters
  // remain.
  WriteStatusRow(video, screen, StatusLineAttribute,
                 NormalStatusPieces(std::string(50, 'C'), "Tam's Pawn Shop", " v1.0", -5));
  std::string row = RowText(video, 25);
  EXPECT_EQ(row.substr(0, 30), " " + std::string(29, 'C'));
  EXPECT_EQ(row.substr(30, 21), "Tam's Pawn Shop  v1.0");
  EXPECT_EQ(row.substr(51, 1), " ");  // the name field ends where the door name ends
  EXPECT_EQ(row.substr(66, 12), "TimeLeft:-5 ");
}

TEST_F(StatusRowTest, TextPastColumn80IsCut) {
  // The text would need 15 columns from 67, one more than the row has, so the final 8 is lost.
  WriteStatusRow(video, screen, StatusLineAttribute, NormalStatusPieces("", "N", "V", -32768));
  EXPECT_EQ(Trimmed(video, 25).substr(66), "TimeLeft:-3276");
}

TEST_F(StatusRowTest, ShownCursorIsHiddenThenPutBackAtTheLocalCursor) {
  screen.SetCursorVisible(true);
  screen.LocalWrite("\x1b[7;12H");
  video.CursorShown = true;
  // Set apart from the local cursor's row 7, so that the test can tell a cursor put back where the
  // screen has it from one left where the video memory had it.
  video.CursorRow = 1;
  WriteStatusRow(video, screen, StatusLineAttribute, {{1, "x"}});
  EXPECT_TRUE(video.CursorShown);
  EXPECT_EQ(video.CursorRow, 7);
  EXPECT_EQ(video.CursorColumn, 12);
}

TEST_F(StatusRowTest, HiddenCursorIsNeitherShownNorMoved) {
  screen.SetCursorVisible(false);
  screen.LocalWrite("\x1b[7;1H");
  video.CursorShown = false;
  // Row 3 differs from the local cursor's row 7, so a cursor moved while hidden would be noticed.
  video.CursorRow = 3;
  WriteStatusRow(video, screen, StatusLineAttribute, {{1, "x"}});
  EXPECT_FALSE(video.CursorShown);
  EXPECT_EQ(video.CursorRow, 3);
}

// The line as the door keeps it: drawn again only when what it shows
// changed, from the door's name and switch as it was last told them.
class StatusLineTest : public StatusRowTest {
 protected:
  // Built by a lambda called on the spot, so the door's name is set before a test starts. The base
  // class's video and screen already exist by then.
  StatusLine line = [this] {
    StatusLine made{video, screen};
    made.SetDoor("Tam's Pawn Shop", "v1.0");
    return made;
  }();
  PlayerRecord record = DoorFixture::MakePlayer("Bob", "Caller");

  // Overwrites the row behind the line's back: a # still there after Show means that nothing was
  // drawn.
  void Scribble() { video.FillRow(StatusRow, 1, VideoMemory::Columns, '#', 0x07); }
};

TEST_F(StatusLineTest, RedrawsOnlyWhenTheMinutesChange) {
  line.SetCaller("Bob the Caller");
  EXPECT_EQ(line.Caller(), PadText("Bob the Caller", 50));
  EXPECT_TRUE(line.Behind(30));
  line.Show(30, record);
  EXPECT_FALSE(line.Behind(30));
  EXPECT_TRUE(line.Behind(29));
  EXPECT_EQ(Trimmed(video, 25), " Bob the Caller                Tam's Pawn Shop v1.0               TimeLeft: 30");
  Scribble();
  line.Show(30, record);
  EXPECT_EQ(video.CharAt(25, 1), '#');  // nothing new: not drawn
  // The new name comes together with a new minute, and the redraw for 29 must pick up both.
  line.SetDoor("Other Door", "v1.0");
  line.Show(29, record);
  EXPECT_EQ(RowText(video, 25).substr(0, 15), " Bob the Caller");
  EXPECT_NE(RowText(video, 25).find("Other Door v1.0"), std::string::npos);
  EXPECT_EQ(RowText(video, 25).substr(66, 12), "TimeLeft: 29");
}

TEST_F(StatusLineTest, TheDebugLineRedrawsWhenTheRecordChanges) {
  line.ShowDebugLine(true);
  // This holds even before the first drawing, yet Show still draws the line, so Behind does not
  // tell whether the debug line needs drawing.
  EXPECT_FALSE(line.Behind(30));  // the minutes are not shown
  line.Show(30, record);
  EXPECT_EQ(RowText(video, 25).substr(0, 75), BuildDebugLine(record));
  Scribble();
  line.Show(29, record);
  EXPECT_EQ(video.CharAt(25, 1), '#');
  // Gems is one of the values on the debug line, so the change alone brings a redraw with the
  // minutes still at 29.
  record.Gems = 7;
  line.Show(29, record);
  EXPECT_EQ(RowText(video, 25).substr(0, 75), BuildDebugLine(record));
  record.HsFlag = 2;
  EXPECT_EQ(doortest::ErrorOf([&] { line.Show(29, record); }), ErrorNumber::SubscriptOutOfRange);
}

TEST(DebugLine, EachValueInItsField) {
  PlayerRecord r = DoorFixture::MakePlayer("Bob", "Caller");
  r.HitPoints = 25;
  r.MaxHitPoints = 40;
  r.Experience = 1500;
  r.GoldOnHand = 200;
  r.Strength = 12;
  r.Defence = 10;
  r.Charm = 3;
  r.Gems = 0;
  r.HsFlag = 0;
  std::string line = BuildDebugLine(r);
  // Each field is a two-letter label and its padded value: 8 characters for the short ones, 11 for
  // Xp and Go, and 5 for the flag, 75 in all.
  EXPECT_EQ(line, "Hp25    Mh40    Xp1500     Go200      St12    De10    Ch3     Ge0     HsF  ");
  EXPECT_EQ(line.size(), 75u);
  r.HsFlag = 1;
  EXPECT_EQ(BuildDebugLine(r).substr(72), "T  ");
}

TEST(DebugLine, NegativeValuesTakeOneMoreCharacter) {
  PlayerRecord r = DoorFixture::MakePlayer("Bob", "Caller");
  r.HitPoints = -5;
  r.GoldOnHand = -200;
  std::string line = BuildDebugLine(r);
  EXPECT_EQ(line.substr(0, 9), "Hp-5     ");
  // The minus sign is added to the width instead of using up a blank. Hp grows from 8 to 9
  // characters, which moves Go from offset 27 to 28, and the two signs make 77 characters of the
  // usual 75.
  EXPECT_EQ(line.substr(28, 12), "Go-200      ");
  EXPECT_EQ(line.size(), 77u);
}

TEST(DebugLine, TenDigitValuesAreShownWhole) {
  PlayerRecord r = DoorFixture::MakePlayer("Bob", "Caller");
  r.Experience = 2147483647;
  // The least 32-bit value is spelled as a subtraction because 2147483648 by itself does not fit
  // an int.
  r.GoldOnHand = -2147483647 - 1;
  std::string line = BuildDebugLine(r);
  // Ten digits overrun the nine places of the field, so the next label follows with no blank
  // between; digits are not cut to keep the columns.
  EXPECT_NE(line.find("Xp2147483647Go"), std::string::npos) << line;
  EXPECT_NE(line.find("Go-2147483648St"), std::string::npos) << line;
}

TEST(DebugLine, HsFlagOutsideTheTableIsError9) {
  PlayerRecord r = DoorFixture::MakePlayer("Bob", "Caller");
  // Only 0 and 1 have an entry, shown as F and T; the values just outside on both sides must raise
  // the error.
  for (int16_t bad : {-1, 2, 100}) {
    r.HsFlag = bad;
    EXPECT_EQ(doortest::ErrorOf([&] { BuildDebugLine(r); }), ErrorNumber::SubscriptOutOfRange) << bad;
  }
}

}  // namespace
