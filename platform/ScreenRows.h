#pragma once
// Which rows of the 80 x 25 screen a terminal of a given height shows. The
// status line (the last row) is the sysop's one view of the caller's name and
// minutes, so it always keeps the terminal's last line. A terminal with fewer
// than 25 lines loses the window's top rows instead: the screens begin with
// blank lines and scrolled text leaves at the top, while the prompt and the
// newest text are at the bottom. 25 lines or more show the screen as it is,
// from the terminal's first line.
#include "platform/VideoMemory.h"

struct ScreenRowsShown {
  int First = 1;                  // the screen row on the terminal's first line
  int Count = VideoMemory::Rows;  // rows shown: First to First + Count - 1

  // The terminal line, from 0, that shows a screen row; -1 when it is not shown.
  int TerminalLine(int screenRow) const {
    return screenRow >= First && screenRow < First + Count ? screenRow - First : -1;
  }
  bool operator==(const ScreenRowsShown&) const = default;
};

ScreenRowsShown RowsShownOn(int terminalLines);
