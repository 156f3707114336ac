#include <gtest/gtest.h>

#include <vector>

#include "FakePlatform.h"
#include "ShopTestRig.h"
#include "door/Door.h"
#include "shop/Pause.h"
#include "shop/Shop.h"

namespace {

TEST(PauseClock, DropsTheFirstDigitAndKeepsSixCharacters) {
  // 45296.12 loses its 4 and is then cut to six characters, "5296.1"; the point counts as one of
  // them. A lone "0" leaves an empty text.
  const std::pair<float, const char*> cases[] = {
      {45296.12f, "5296.1"}, {36000.0f, "6000"}, {36000.6f, "6000.6"}, {123.4567f, "23.456"},
      {86399.99f, "6399.9"}, {10000.5f, "0000.5"}, {50.25f, "0.25"}, {0.0f, ""},
  };
  for (auto [seconds, text] : cases) EXPECT_EQ(PauseClockText(seconds), text) << seconds;
  EXPECT_DOUBLE_EQ(PauseClockValue(45296.12f), 5296.1);
  EXPECT_DOUBLE_EQ(PauseClockValue(36000.0f), 6000);
}

// Dropping the first digit turns 99.9 into 9.9 and 10009 into 9, while 110 and 10010 both become
// 10. Pause does not wait on values below ten.
TEST(PauseClock, ValuesBelowTenInTheEarlyEndStretches) {
  for (float seconds : {0.0f, 5.5f, 59.0f, 99.9f, 10000.0f, 10009.0f, 20005.0f})
    EXPECT_LT(PauseClockValue(seconds), 10) << seconds;
  for (float seconds : {110.0f, 10010.0f, 36000.0f}) EXPECT_GE(PauseClockValue(seconds), 10) << seconds;
}

TEST(PauseClock, RoundsHalvesToEven) {
  EXPECT_EQ(PauseRounded(6000.5), 6000);
  EXPECT_EQ(PauseRounded(6001.5), 6002);
  EXPECT_EQ(PauseRounded(6000.6), 6001);
}

class PauseTest : public ::testing::Test {
 protected:
  // Resets both the clock and the sleep counter, so calls within one test do not affect each
  // other. The shop works here without a started door.
  int64_t PauseAt(int hour, int minute, int second, int ms, int16_t count) {
    host.clock.Set(2024, 3, 5, hour, minute, second, ms);
    host.sleptMs = 0;
    EXPECT_EQ(shop.Pause(count), Visit::Stay);
    return host.sleptMs;
  }
  FakePlatform host;
  Door door{host};
  Shop shop{door};
};

// To the millisecond at which the rounded value first steps up. The clock
// value is single precision: 36000.596 s is 36000.598 and shows as
// "6000.60", while 36000.595 is 36000.594 and shows as "6000.59".
TEST_F(PauseTest, WaitsUntilTheRoundedValueStepsUp) {
  // 6000 -> target 6001; "6000.5" still rounds to 6000, "6000.6" reaches it.
  EXPECT_EQ(PauseAt(10, 0, 0, 0, 1), 596);
  // 6000.7 rounds to 6001 -> target 6002; 36001.495 shows as "6001.5",
  // which rounds to the even 6002.
  EXPECT_EQ(PauseAt(10, 0, 0, 700, 1), 795);
  // Then 6000.6 -> 6001.5 (899 ms), and 6001.5 -> 6002.6 (1101 ms).
  EXPECT_EQ(PauseAt(10, 0, 0, 0, 3), 596 + 899 + 1101);
}

TEST_F(PauseTest, EndsAtOnceWhileTheValueIsBelowTen) {
  EXPECT_EQ(PauseAt(0, 1, 0, 0, 5), 0);     // first hundred seconds of the day
  EXPECT_EQ(PauseAt(2, 46, 40, 0, 5), 0);   // 10000 s: "0000"
  EXPECT_EQ(PauseAt(5, 33, 25, 0, 1), 0);   // 20005 s: "0005"
}

TEST_F(PauseTest, NoCountNoWait) {
  EXPECT_EQ(PauseAt(10, 0, 0, 0, 0), 0);
  EXPECT_EQ(PauseAt(10, 0, 0, 0, -3), 0);
}

// One sleep a step, not a poll of the clock.
TEST_F(PauseTest, SleepsOnceAStep) {
  std::vector<int64_t> sleeps;
  host.onSleep = [&](FakePlatform& p) { sleeps.push_back(p.sleptMs); };
  EXPECT_EQ(PauseAt(10, 0, 0, 0, 3), 2596);
  EXPECT_EQ(sleeps, (std::vector<int64_t>{596, 596 + 899, 2596}));
}

// A wall clock that stands (set back by as much as each sleep lasted) never
// reaches the target: the step still ends after 1.5 s, in a few sleeps.
TEST_F(PauseTest, EndsEvenIfTheWallClockStands) {
  int sleeps = 0;
  int64_t before = 0;
  host.onSleep = [&](FakePlatform& p) {
    ++sleeps;
    p.clock.StepWall(before - p.sleptMs);
    before = p.sleptMs;
  };
  EXPECT_EQ(PauseAt(10, 0, 0, 0, 1), 1500);
  EXPECT_LE(sleeps, 3);
}

// A termination signal during a step's sleep ends the whole pause there
// (in the shop's rig: the way out writes its files in a folder of its own).
class PauseEndTest : public ShopTest {};

TEST_F(PauseEndTest, ATerminationSignalEndsThePause) {
  StartDoor();
  host.clock.Set(2024, 3, 5, 10, 0, 0, 0);
  std::vector<int64_t> sleeps;
  const int64_t before = host.sleptMs;
  host.onSleep = [&](FakePlatform& p) {
    sleeps.push_back(p.sleptMs - before);
    p.terminate = true;
  };
  EXPECT_EQ(shop.Pause(5), Visit::Ended);
  ASSERT_FALSE(sleeps.empty());
  EXPECT_EQ(sleeps.front(), 596);  // the first step's one sleep, then the way out
}

}  // namespace
