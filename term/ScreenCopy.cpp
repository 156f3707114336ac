#include "term/ScreenCopy.h"

#include <algorithm>

namespace {

constexpr uint8_t kBrightBit = 0x08;
constexpr uint8_t kBlinkBit = 0x80;

// A cell that never held a glyph (0) would move no terminal's cursor.
char Glyph(uint8_t character) {
  return character != 0 && LocalScreen::IsGlyph(character) ? static_cast<char>(character) : ' ';
}

bool RowsEqual(const VideoMemory& a, const VideoMemory& b, int row) {
  const size_t at = static_cast<size_t>(VideoMemory::Offset(row, 1));
  return std::equal(a.Bytes.begin() + at, a.Bytes.begin() + at + VideoMemory::RowStride, b.Bytes.begin() + at);
}

// The first column of the row's run of blanks of one attribute that goes to
// its end; past the last column when there is none.
int TrailingBlanks(const VideoMemory& cells, int row) {
  int first = VideoMemory::Columns + 1;
  const uint8_t attribute = cells.AttrAt(row, VideoMemory::Columns);
  while (first > 1 && Glyph(cells.CharAt(row, first - 1)) == ' ' && cells.AttrAt(row, first - 1) == attribute)
    --first;
  return first;
}

// Glyphs up to the blanks at the end, which an erase to the end of the line
// gives as a cleared screen had them (and which never scrolls).
std::string RedrawRow(const VideoMemory& cells, int row, bool bottom) {
  std::string bytes = CursorTo(row, 1);
  int blanks = TrailingBlanks(cells, row);
  int attribute = -1;
  for (int column = 1; column < blanks; ++column) {
    if (bottom && column == VideoMemory::Columns) break;
    const uint8_t cellAttribute = cells.AttrAt(row, column);
    if (cellAttribute != attribute) {
      attribute = cellAttribute;
      bytes += AttributeSequence(cellAttribute);
    }
    bytes += Glyph(cells.CharAt(row, column));
  }
  if (blanks <= VideoMemory::Columns) bytes += AttributeSequence(cells.AttrAt(row, blanks)) + "\x1b[K";
  return bytes;
}

}  // namespace

ScreenCopy CopyScreen(const VideoMemory& video, const LocalScreen& screen) {
  return {.Cells = video, .Cursor = screen.Cursor(), .Attribute = screen.Attribute()};
}

// PC colour numbers and ANSI ones map onto each other by the same table. A
// black background is the reset's, as the door's own colours leave it.
std::string AttributeSequence(uint8_t attribute) {
  std::string sequence = "\x1b[0;";
  if (attribute & kBlinkBit) sequence += "5;";
  if (attribute & kBrightBit) sequence += "1;";
  if (const int background = (attribute >> 4) & 7; background != 0)
    sequence += "4" + std::to_string(LocalScreen::AnsiToPcColor[background]) + ";";
  sequence += "3" + std::to_string(LocalScreen::AnsiToPcColor[attribute & 7]) + "m";
  return sequence;
}

std::string CursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string RedrawBytes(const ScreenCopy& copy, const VideoMemory& now, int lastRow) {
  std::string bytes;
  for (int row = 1; row <= lastRow; ++row)
    if (!RowsEqual(copy.Cells, now, row)) bytes += RedrawRow(copy.Cells, row, row == lastRow);
  bytes += AttributeSequence(copy.Attribute);
  bytes += CursorTo(copy.Cursor.Row, copy.Cursor.Column);
  return bytes;
}
