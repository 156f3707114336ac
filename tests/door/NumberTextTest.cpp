/*
 * Checks the conversions between numbers and text. ReadNumber takes a leading number from a line
 * and gives 0 where there is none, and the two rounding functions then fit the value into 16 or 32
 * bits or raise an overflow. NumberText goes the other way and keeps a place for the sign.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DoorTestSupport.h"
#include "door/NumberText.h"
#include "platform/RuntimeError.h"

namespace {
using doortest::ErrorOf;

TEST(NumberText, BlankBeforeNonNegativeMinusBeforeNegative) {
  EXPECT_EQ(NumberText(int64_t{625}), " 625");
  EXPECT_EQ(NumberText(int64_t{0}), " 0");
  EXPECT_EQ(NumberText(int64_t{-5}), "-5");
  EXPECT_EQ(NumberText(int64_t{2147483647}), " 2147483647");
  EXPECT_EQ(NumberText(625.0), " 625");
  EXPECT_EQ(NumberText(-12.0), "-12");
  EXPECT_EQ(NumberText(1.5), " 1.5");
}

TEST(ReadNumber, TakesTheNumberAtTheStartOfTheLine) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"42", 42},       {"   42abc", 42}, {"-7", -7},   {"+3", 3},     {"2.4", 2.4},
      {".5", 0.5},      {"12.", 12},      {"abc", 0},   {"", 0},       {"-", 0},
      {"- 5", 0},       {"30 minutes", 30}, {"1,000", 1}, {"0007", 7},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ReadNumber, AnEndlessDigitRunIsTooLargeNotZero) {
  // 5000 nines are far above the largest double, about 1.8e308. Infinity lets the rounding step
  // report an overflow, where 0 would pass as a valid number.
  std::string digits(5000, '9');
  EXPECT_TRUE(std::isinf(ReadNumber(digits)));
  EXPECT_EQ(ErrorOf([&] { RoundToInt16(ReadNumber(digits)); }), ErrorNumber::Overflow);
}

TEST(RoundToInt16, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(RoundToInt16(2.5), 2);
  EXPECT_EQ(RoundToInt16(3.5), 4);
  EXPECT_EQ(RoundToInt16(-2.5), -2);
  EXPECT_EQ(RoundToInt16(2.4), 2);
  EXPECT_EQ(RoundToInt16(2.6), 3);
  // The range applies after rounding: 32767.4 becomes 32767 and fits.
  EXPECT_EQ(RoundToInt16(32767.4), 32767);
  EXPECT_EQ(RoundToInt16(-32768.0), -32768);
}

TEST(RoundToInt16, TooLargeForTheFieldIsOverflow) {
  // 32767.5 is a tie whose even neighbour is 32768, just too large. NaN compares false with every
  // bound, so a range check has to be written so that it still rejects it.
  for (double v : {32767.5, 32768.0, -32769.0, 1e10, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(ErrorOf([&] { RoundToInt16(v); }), ErrorNumber::Overflow) << v;
}

TEST(RoundToInt32, CoversTheWholeFieldAndNoMore) {
  EXPECT_EQ(RoundToInt32(2147483647.0), 2147483647);
  EXPECT_EQ(RoundToInt32(-2147483648.0), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(RoundToInt32(115200.0), 115200);
  // One above the largest 32-bit value. A double holds it exactly, so the limit is tested without
  // rounding.
  EXPECT_EQ(ErrorOf([] { RoundToInt32(2147483648.0); }), ErrorNumber::Overflow);
}

}  // namespace
