// The machine's clocks: the local time is the system's, second by second;
// the steady one moves on with the time that passes.
#include "platform/LinuxClock.h"

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The system's own breakdown of a second, when Now was asked within it.
// time() reads the coarse clock, which can still be in the last second for
// a tick after the precise one has moved on: compare with the precise one.
time_t PreciseSecond() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec;
}

bool MatchesTheSystem(LinuxClock& clock) {
  for (;;) {
    time_t before = PreciseSecond();
    LocalTime now = clock.Now();
    if (PreciseSecond() != before) continue;  // a second began in between: ask again
    tm local;
    localtime_r(&before, &local);
    return now.Year == local.tm_year + 1900 && now.Month == local.tm_mon + 1 && now.Day == local.tm_mday &&
           now.Hour == local.tm_hour && now.Minute == local.tm_min && now.Second == std::min(local.tm_sec, 59);
  }
}

TEST(LinuxClockTest, EachSecondIsTheSystemsLocalTime) {
  LinuxClock clock;
  EXPECT_TRUE(MatchesTheSystem(clock));
  EXPECT_TRUE(MatchesTheSystem(clock));  // asked again within the second
  time_t first = PreciseSecond();
  while (PreciseSecond() == first) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(MatchesTheSystem(clock));  // the next second is its own
}

TEST(LinuxClockTest, SteadyMillisecondsFollowTheTimeThatPasses) {
  LinuxClock clock;
  int64_t first = clock.SteadyMilliseconds();
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  int64_t second = clock.SteadyMilliseconds();
  int64_t passed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(second - first, 49);
  EXPECT_LE(second - first, passed + 1);
}

}  // namespace
