#pragma once
// The caller's screen as the local screen holds it, kept while something
// else is drawn over it (a chat), and the ANSI bytes that draw it again.
#include <string>

#include "platform/VideoMemory.h"
#include "term/LocalScreen.h"

struct ScreenCopy {
  VideoMemory Cells;
  ScreenPosition Cursor;
  uint8_t Attribute = 7;
};

ScreenCopy CopyScreen(const VideoMemory& video, const LocalScreen& screen);

// What brings rows 1 to `lastRow` of `now` back to the copy, for an ANSI
// terminal and the local screen alike: each row that differs drawn whole,
// then the copy's attribute and cursor. The last cell of the bottom row of
// the window is never written (a glyph there scrolls the window): what
// draws over the screen must leave it alone.
std::string RedrawBytes(const ScreenCopy& copy, const VideoMemory& now, int lastRow);

// ESC [ ... m giving exactly `attribute`, whatever was set before.
std::string AttributeSequence(uint8_t attribute);
// ESC [ row ; column H.
std::string CursorTo(int row, int column);
