/*
 * Pins how computed values are fitted into the 16-bit and 32-bit fields of a record: they stop at
 * the limits instead of wrapping. Damages are cut toward zero, while gold goes to the nearest
 * whole number with halves to even.
 */
#include <gtest/gtest.h>

#include <limits>

#include "shop/RecordArithmetic.h"

namespace {

TEST(RecordArithmetic, SixteenBitFieldsStopAtTheirLimits) {
  EXPECT_EQ(ClampToInt16(32767), 32767);
  EXPECT_EQ(ClampToInt16(32768), 32767);
  EXPECT_EQ(ClampToInt16(100000), 32767);
  EXPECT_EQ(ClampToInt16(-32768), -32768);
  EXPECT_EQ(ClampToInt16(-32769), -32768);
  EXPECT_EQ(ClampToInt16(-5), -5);
}

TEST(RecordArithmetic, DamagesAreTruncatedTowardZero) {
  EXPECT_EQ(TruncateToInt16(290.99), 290);
  EXPECT_EQ(TruncateToInt16(-7.9), -7);
  EXPECT_EQ(TruncateToInt16(40000.0), 32767);
  EXPECT_EQ(TruncateToInt16(std::numeric_limits<double>::infinity()), 32767);
  EXPECT_EQ(TruncateToInt16(-std::numeric_limits<double>::infinity()), -32768);
  // NaN is neither above nor below a limit, so clamping alone would not settle it; it is stored as
  // 0.
  EXPECT_EQ(TruncateToInt16(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(RecordArithmetic, GoldIsStoredNearestWithHalvesToEven) {
  // The lowest value is written as a difference because 2147483648 does not fit an int before the
  // minus applies.
  const std::pair<double, int32_t> cases[] = {
      {8.5, 8}, {9.5, 10}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {-3.5, -4}, {7.4, 7}, {7.6, 8},
      {2147483647.0, 2147483647}, {2147483647.4, 2147483647}, {3e9, 2147483647},
      {-2147483648.0, -2147483647 - 1}, {-3e9, -2147483647 - 1},
  };
  for (auto [value, stored] : cases) EXPECT_EQ(StoreWhole32(value), stored) << value;
}

TEST(RecordArithmetic, FitsWhole32LooksAtTheRoundedValue) {
  EXPECT_TRUE(FitsWhole32(2147483647.0));
  // The .4 rounds down to the limit and fits; .6 would round up to 2147483648.
  EXPECT_TRUE(FitsWhole32(2147483647.4));
  EXPECT_FALSE(FitsWhole32(2147483647.6));
  EXPECT_FALSE(FitsWhole32(2147483648.0));
  EXPECT_TRUE(FitsWhole32(-2147483648.0));
  EXPECT_FALSE(FitsWhole32(-2147483649.0));
  EXPECT_FALSE(FitsWhole32(std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
