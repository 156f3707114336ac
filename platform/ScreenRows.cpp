/*
 * Keeps the bottom rows: 24 lines give First 2, Count 24.
 */
#include "platform/ScreenRows.h"

#include <algorithm>

ScreenRowsShown RowsShownOn(int terminalLines) {
  int count = std::clamp(terminalLines, 0, VideoMemory::Rows);
  return ScreenRowsShown{VideoMemory::Rows - count + 1, count};
}
