/*
 * Pins down the arithmetic of the fight with Tam by calling the rule functions directly, with no
 * door or screen. The rolls are handed in as numbers, so each limit can be tested on the exact
 * value and on the next float beside it. Expected results are whole numbers because damage,
 * rewards and losses are cut off toward zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "shop/FightRules.h"

namespace {

// The largest float below 1 stands for the best roll possible when draws lie in the range from 0
// up to but not including 1.
const float kLargestU = std::nextafter(1.0f, 0.0f);

TEST(FightRules, CallerDamageIs290TimesStrengthOver1100TimesTheFactor) {
  EXPECT_EQ(CallerDamage(1100, 1.0), 290);
  EXPECT_EQ(CallerDamage(1100, 0.7), 203);
  // The fraction must last until the end: 290 x 100 / 1100 in whole numbers would be 26, and 26 x
  // 1.3 would give 33.
  EXPECT_EQ(CallerDamage(100, 1.3), 34);  // 34.27 truncated
  EXPECT_EQ(CallerDamage(32767, 1.3), 11230);
  EXPECT_EQ(CallerDamage(-100, 1.0), -26);  // toward zero
}

TEST(FightRules, TamDamageStopsAt32767AgainstATinyOrZeroDefence) {
  // The damage is 120 x 1900 / defence x factor, so a defence of 10 gives 22800. A defence of 0 is
  // given the limit instead of a division.
  EXPECT_EQ(TamDamage(1900, 1.0), 120);
  EXPECT_EQ(TamDamage(100, 1.3), 2964);
  EXPECT_EQ(TamDamage(10, 1.0), 22800);
  EXPECT_EQ(TamDamage(7, 1.3), 32767);  // 42342 does not fit
  EXPECT_EQ(TamDamage(1, 0.7), 32767);
  EXPECT_EQ(TamDamage(0, 1.0), 32767);
  EXPECT_EQ(TamDamage(3800, 0.7), 42);
}

TEST(FightRules, CallerNeverLandsWithStrength550OrLess) {
  // A blow lands when strength / 1100 x roll is above 0.5. At 550 even the best roll stays just
  // below that, and at 551 it passes.
  EXPECT_FALSE(CallerLands(550, kLargestU));
  EXPECT_FALSE(CallerLands(0, kLargestU));
  EXPECT_FALSE(CallerLands(-500, kLargestU));
  EXPECT_TRUE(CallerLands(551, kLargestU));
  EXPECT_FALSE(CallerLands(1100, 0.5f));  // a roll of exactly 0.5 misses
  EXPECT_TRUE(CallerLands(1100, std::nextafter(0.5f, 1.0f)));
}

TEST(FightRules, TamNeverLandsAgainst3800AndAlwaysAgainstZero) {
  // Here 1900 / defence x roll must be above 0.5, so 3800 is the first defence that no roll can
  // beat. Defence 0 is hit even on a roll of 0.
  EXPECT_FALSE(TamLands(3800, kLargestU));
  EXPECT_TRUE(TamLands(3799, kLargestU));
  EXPECT_FALSE(TamLands(1900, 0.5f));
  EXPECT_TRUE(TamLands(1900, 0.75f));
  EXPECT_TRUE(TamLands(0, 0.0f));
  EXPECT_TRUE(TamLands(0, kLargestU));
  EXPECT_TRUE(TamLands(1, 0.001f));
}

TEST(FightRules, EscapeNeedsARollAbove02) {
  // Compared in single precision: 0.2f itself, slightly above 0.2, fails.
  EXPECT_FALSE(Escapes(0.2f));
  EXPECT_FALSE(Escapes(0.0f));
  EXPECT_TRUE(Escapes(std::nextafter(0.2f, 1.0f)));
}

TEST(FightRules, FactorRangesIncludeTheirEnds) {
  // A factor is twice a draw, so the range 0.7 to 1.3 means draws from 0.35 to 0.65. Rewards take
  // 0.6 and upwards.
  EXPECT_TRUE(IsDamageFactor(2.0f * 0.35f));
  EXPECT_TRUE(IsDamageFactor(2.0f * 0.65f));
  EXPECT_TRUE(IsDamageFactor(1.0f));
  EXPECT_FALSE(IsDamageFactor(2.0f * std::nextafter(0.35f, 0.0f)));
  EXPECT_FALSE(IsDamageFactor(2.0f * std::nextafter(0.65f, 1.0f)));
  EXPECT_FALSE(IsDamageFactor(0.0f));
  EXPECT_TRUE(IsRewardFactor(2.0f * 0.3f));
  EXPECT_TRUE(IsRewardFactor(2.0f * kLargestU));
  EXPECT_FALSE(IsRewardFactor(2.0f * std::nextafter(0.3f, 0.0f)));
}

TEST(FightRules, RewardsAndDefeatAreTruncated) {
  EXPECT_EQ(Reward(Fight::ExperienceRewardBase, 2.0 * 0.3f), 600000);
  EXPECT_EQ(Reward(Fight::ExperienceRewardBase, 2.0 * kLargestU), 1999999);
  EXPECT_EQ(Reward(Fight::GoldRewardBase, 2.0 * kLargestU), 49999997);
  EXPECT_EQ(Reward(Fight::GoldRewardBase, 1.0), 25000000);
  // The results fit a multiplication by the single-precision 0.9, which lies slightly below 0.9:
  // 1000000 gives 899999.98 and 10 gives 8.9999998, each cut to the whole number below.
  EXPECT_EQ(ExperienceAfterDefeat(1000000), 899999);
  EXPECT_EQ(ExperienceAfterDefeat(10), 8);
  EXPECT_EQ(ExperienceAfterDefeat(1), 0);
  EXPECT_EQ(ExperienceAfterDefeat(0), 0);
  EXPECT_EQ(ExperienceAfterDefeat(-10), -8);
  EXPECT_EQ(ExperienceAfterDefeat(2147483647), 1932735231);
}

}  // namespace
