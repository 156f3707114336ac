/*
 * Narrows results to 16 or 32 bits by testing the range before the cast, because casting an
 * out-of-range double is undefined behaviour; the clamps that take a double deal with NaN first,
 * since it would slip past both limit tests.
 */
#include "shop/RecordArithmetic.h"

#include <cmath>
#include <limits>

namespace {
constexpr double kMin32 = std::numeric_limits<int32_t>::min();
constexpr double kMax32 = std::numeric_limits<int32_t>::max();
}  // namespace

int16_t ClampToInt16(int64_t value) {
  if (value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(value);
}

int16_t TruncateToInt16(double value) {
  if (std::isnan(value)) return 0;
  // -3.9 becomes -3, and 40000.7 is held at 32767.
  double t = std::trunc(value);
  if (t >= 32767.0) return 32767;
  if (t <= -32768.0) return -32768;
  return static_cast<int16_t>(t);
}

bool FitsWhole32(double value) {
  if (std::isnan(value)) return false;
  double r = std::nearbyint(value);  // default rounding: nearest, ties to even
  // 2147483647.4 rounds down and fits; 2147483647.5 ties to the even 2147483648 and does not.
  return r >= kMin32 && r <= kMax32;
}

int32_t StoreWhole32(double value) {
  if (std::isnan(value)) return 0;
  double r = std::nearbyint(value);
  if (r >= kMax32) return std::numeric_limits<int32_t>::max();
  if (r <= kMin32) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}
