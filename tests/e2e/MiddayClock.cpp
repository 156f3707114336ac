// The shop's pause reads the time of day oddly: its steps end at once for
// ten seconds every 1000 s until 02:46:40 and every 10000 s after that (say
// 19:26:40), and in the first 100 s after midnight (see shop/Pause.h). A test that strikes during the credits' pause
// needs the pause to last, at any hour the suite runs. So every door here,
// and the test beside it, sees a clock moved to the same day's noon hour: the
// real minutes and seconds, no window before 13:53:20, and no midnight inside
// a test. The door and the test share the zone, so dates still agree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

class MiddayClock : public ::testing::Environment {
 public:
  void SetUp() override {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // A zone's offset counts west of UTC: "MID-3" is three hours ahead.
    int aheadOfUtc = 12 - utc.tm_hour;
    setenv("TZ", ("MID" + std::to_string(-aheadOfUtc)).c_str(), 1);
    tzset();
  }
};

[[maybe_unused]] const ::testing::Environment* const kMiddayClock =
    ::testing::AddGlobalTestEnvironment(new MiddayClock);

}  // namespace
