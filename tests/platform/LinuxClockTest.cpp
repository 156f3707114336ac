// The machine's clocks: the steady one moves on with the time that passes.
#include "platform/LinuxClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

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
