/*
 * Checks that ClockSeededRandom maps 32 bits to a float below 1 and that its sequence depends on
 * the time of day it is given.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "shop/RandomSource.h"

namespace {

TEST(ClockSeededRandom, TheLargestDrawIsTheLargestFloatBelowOne) {
  EXPECT_EQ(ClockSeededRandom::UnitFloat(0xFFFFFFFFu), std::nextafter(1.0f, 0.0f));
  EXPECT_LT(ClockSeededRandom::UnitFloat(0xFFFFFFFFu), 1.0f);
  // The low eight bits are dropped; the other 24 fit a float exactly, so the largest draw cannot
  // round up to 1.
  EXPECT_EQ(ClockSeededRandom::UnitFloat(0xFFu), 0.0f);
  EXPECT_EQ(ClockSeededRandom::UnitFloat(0x80000000u), 0.5f);
}

TEST(ClockSeededRandom, TheSameTimeOfDayGivesTheSameNumbers) {
  ClockSeededRandom a(36000.25), b(36000.25), c(36000.5);
  bool differs = false;
  for (int i = 0; i < 20; ++i) {
    float x = a.Next();
    EXPECT_EQ(x, b.Next());
    EXPECT_GE(x, 0.0f);
    EXPECT_LT(x, 1.0f);
    differs = differs || x != c.Next();
  }
  EXPECT_TRUE(differs);
}

}  // namespace
