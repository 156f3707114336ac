#pragma once
// How the shop stores its results in the caller's record: 16-bit fields stop
// at their limits instead of wrapping, gold and experience are worked in
// double and stored as the nearest 32-bit whole number (halves to even),
// likewise held at the limits.
#include <cstdint>

int16_t ClampToInt16(int64_t value);
// Truncated toward zero first (damages); NaN counts as 0.
int16_t TruncateToInt16(double value);

// Nearest whole number, halves to the even neighbour, held within int32.
int32_t StoreWhole32(double value);
// True when the nearest whole number of value fits a signed 32-bit field.
bool FitsWhole32(double value);
