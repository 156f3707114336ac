// A drop file that gives no minutes (0, fewer, or no number at all): the
// visit ends at the first key wait with "Time expired", and VARN gets 0
// back, never minus the minute of the day.
#include <gtest/gtest.h>

#include <vector>

#include "ShopWorld.h"
#include "VisitSteps.h"

namespace {

class NoMinutes : public ::testing::TestWithParam<const char*> {};

TEST_P(NoMinutes, TheVisitEndsAtOnceAndTheGameGetsZeroBack) {
  ShopWorld world;
  std::vector<std::string> lines = world.fixture.ReadLines(world.DropFile());
  ASSERT_EQ(lines.size(), 14u);
  lines[4] = GetParam();
  std::string drop;
  for (const std::string& line : lines) drop += line + "\r\n";
  world.fixture.WriteFile(world.DropFile(), drop);

  CallerSession caller(world.fixture);
  EXPECT_TRUE(caller.Expect("Time expired! Terminating ..."));
  EXPECT_EQ(caller.WaitExit(), std::optional<int>(0));
  std::vector<std::string> after = world.fixture.ReadLines(world.DropFile());
  ASSERT_EQ(after.size(), 14u);
  EXPECT_EQ(after[4], "0");
  for (size_t i : {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13}) EXPECT_EQ(after[i], lines[i]) << "line " << i + 1;
  world.ExpectPlayerFile(world.before);
  EXPECT_EQ(world.LastLogMessage(), "");  // the date and time alone
}

INSTANTIATE_TEST_SUITE_P(DropFileMinutes, NoMinutes, ::testing::Values("0", "-7", "soon"));

}  // namespace
