#pragma once
// Stand-in for the PC's colour text-mode video memory: 80 x 25 cells of
// character and attribute, and the hardware cursor.
#include <array>
#include <cstdint>
#include <cstring>

struct VideoMemory {
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;
  static constexpr int RowStride = Columns * 2;

  // Two bytes a cell, character then attribute, row by row (page 0).
  std::array<uint8_t, Columns * Rows * 2> Bytes{};

  // Video mode 7: a monochrome adapter. The Linux console is a colour one.
  bool Monochrome = false;

  // Hardware cursor, 1-based screen coordinates.
  bool CursorShown = false;
  int CursorRow = 1;
  int CursorColumn = 1;

  uint8_t CharAt(int row, int column) const { return Bytes[Offset(row, column)]; }
  uint8_t AttrAt(int row, int column) const { return Bytes[Offset(row, column) + 1]; }
  void Put(int row, int column, uint8_t ch, uint8_t attr) {
    Bytes[Offset(row, column)] = ch;
    Bytes[Offset(row, column) + 1] = attr;
  }
  // Columns first to last of one row, in one pass: clearing and scrolling
  // move whole rows.
  void FillRow(int row, int first, int last, uint8_t ch, uint8_t attr) {
    uint8_t* cell = &Bytes[Offset(row, first)];
    const int count = last - first + 1;
    // Four cells to a store, then the up to three left.
    const uint8_t four[8] = {ch, attr, ch, attr, ch, attr, ch, attr};
    int done = 0;
    for (; done + 4 <= count; done += 4) std::memcpy(cell + 2 * done, four, sizeof four);
    if (done < count) std::memcpy(cell + 2 * done, four, static_cast<size_t>(count - done) * 2);
  }
  void CopyRow(int from, int to, int first, int last) {
    std::memmove(&Bytes[Offset(to, first)], &Bytes[Offset(from, first)], static_cast<size_t>(last - first + 1) * 2);
  }
  static int Offset(int row, int column) { return (row - 1) * RowStride + (column - 1) * 2; }
};
