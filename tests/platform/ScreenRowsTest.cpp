/*
 * Checks which rows of the 25-row screen fit a terminal of a given height, and the zero-based line
 * each row lands on.
 */
#include <gtest/gtest.h>

#include "platform/ScreenRows.h"

TEST(ScreenRowsTest, ShortTerminalsShowTheBottomRowsTallOnesTheWholeScreen) {
  struct Case {
    int Lines, First, Count;
  };
  // Ten lines show rows 16 to 25; no lines give First 26, one past the last row.
  const Case cases[] = {
      {25, 1, 25}, {60, 1, 25}, {24, 2, 24}, {10, 16, 10}, {1, 25, 1}, {0, 26, 0}, {-3, 26, 0},
  };
  for (const Case& c : cases) {
    ScreenRowsShown shown = RowsShownOn(c.Lines);
    EXPECT_EQ(shown.First, c.First) << c.Lines;
    EXPECT_EQ(shown.Count, c.Count) << c.Lines;
    // The status line is always on the last line there is.
    EXPECT_EQ(shown.TerminalLine(VideoMemory::Rows), c.Count - 1) << c.Lines;
  }
}

TEST(ScreenRowsTest, RowsAboveTheFirstShownHaveNoLine) {
  ScreenRowsShown shown = RowsShownOn(24);
  EXPECT_EQ(shown.TerminalLine(1), -1);
  EXPECT_EQ(shown.TerminalLine(2), 0);
  EXPECT_EQ(shown.TerminalLine(24), 22);
  EXPECT_EQ(shown.TerminalLine(26), -1);
  EXPECT_EQ(RowsShownOn(25).TerminalLine(1), 0);
}
