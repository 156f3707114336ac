#include "shop/Pause.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "door/NumberText.h"
#include "shop/Shop.h"

namespace {
// A clock set back would never reach the target; no wait lasts past this.
constexpr int kMaxWaitMs = 1500;
constexpr int64_t kMsPerDay = 86400000;

double ClockValue(const LocalTime& t) { return PauseClockValue(static_cast<float>(t.SecondsSinceMidnight())); }

bool StepOver(const LocalTime& t, int32_t target) {
  double v = ClockValue(t);
  // Ends early while the dropped-digit value is below 10 (see Pause.h).
  return PauseRounded(v) >= target || v < 10;
}

LocalTime AtMsOfDay(int64_t ms) {
  ms %= kMsPerDay;
  LocalTime t;
  t.Hour = static_cast<int>(ms / 3600000);
  t.Minute = static_cast<int>(ms / 60000 % 60);
  t.Second = static_cast<int>(ms / 1000 % 60);
  t.Millisecond = static_cast<int>(ms % 1000);
  return t;
}

// The first of the clock's milliseconds after `now` at which a reading ends
// the step, as a reading taken every millisecond would find it.
int MsUntilStepOver(const LocalTime& now, int32_t target) {
  const int64_t from = ((now.Hour * 60 + now.Minute) * 60 + now.Second) * 1000LL + now.Millisecond;
  for (int ms = 1; ms < kMaxWaitMs; ++ms)
    if (StepOver(AtMsOfDay(from + ms), target)) return ms;
  return kMaxWaitMs;
}
}  // namespace

std::string PauseClockText(float secondsSinceMidnight) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(secondsSinceMidnight));
  return std::string(text).substr(1, 6);
}

double PauseClockValue(float secondsSinceMidnight) {
  return ReadNumber(PauseClockText(secondsSinceMidnight));
}

int32_t PauseRounded(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

// Each step sleeps once, to the moment its end is due; a clock stepped
// meanwhile is read again and the rest slept.
Visit Shop::Pause(int16_t count) {
  Clock& clock = door_.GetClock();
  for (int16_t i = 0; i < count; ++i) {
    const int32_t target = PauseRounded(ClockValue(clock.Now())) + 1;
    const int64_t giveUp = clock.SteadyMilliseconds() + kMaxWaitMs;
    for (LocalTime now = clock.Now(); !StepOver(now, target); now = clock.Now()) {
      const int64_t left = giveUp - clock.SteadyMilliseconds();
      if (left <= 0) break;
      const int ms = static_cast<int>(std::min<int64_t>(MsUntilStepOver(now, target), left));
      if (door_.Wait(ms) == Visit::Ended) return Visit::Ended;  // a termination signal, say
    }
  }
  return Visit::Stay;
}

void Shop::BlankLines(int16_t count) {
  for (int16_t i = 0; i < count; ++i) door_.PrintInColor(7, 0, 0, " ", LineEnd::NewLine);
}
