#include "shop/Pause.h"

#include <cmath>
#include <cstdio>

#include "door/NumberText.h"
#include "shop/Shop.h"

namespace {
// Sleep between clock readings: the wait must not spin.
constexpr int kStepMs = 15;
// A clock set back would never reach the target; no wait lasts past this.
constexpr int kMaxStepsPerWait = 1500 / kStepMs;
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

Visit Shop::Pause(int16_t count) {
  auto reading = [this] {
    return PauseClockValue(static_cast<float>(door_.Host.GetClock().Now().SecondsSinceMidnight()));
  };
  for (int16_t i = 0; i < count; ++i) {
    int32_t target = PauseRounded(reading()) + 1;
    for (int step = 0; step < kMaxStepsPerWait; ++step) {
      double v = reading();
      // Ends early while the dropped-digit value is below 10 (see Pause.h).
      if (PauseRounded(v) >= target || v < 10) break;
      if (door_.Wait(kStepMs) == Visit::Ended) return Visit::Ended;  // a termination signal, say
    }
  }
  return Visit::Stay;
}

void Shop::BlankLines(int16_t count) {
  for (int16_t i = 0; i < count; ++i) door_.PrintInColor(7, 0, 0, " ", LineEnd::NewLine);
}
