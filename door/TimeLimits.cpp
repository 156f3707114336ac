// The caller's minutes, counted down at every key wait by the time that really
// passed, and the two limits: time expired and keyboard time-out.
#include "door/TimeLimits.h"

#include <algorithm>
#include <limits>

namespace {
constexpr int64_t kMsPerMinute = 60000;

int64_t MsOfDay(const LocalTime& t) {
  return ((t.Hour * 60 + t.Minute) * 60 + t.Second) * 1000LL + t.Millisecond;
}
}  // namespace

int64_t TimeLimits::CountedMs(const ClockReading& now) const {
  if (!anchored_) return MsOfDay(now.Wall);
  return anchorMs_ + std::max<int64_t>(0, now.SteadyMs - anchorSteadyMs_);
}

int32_t TimeLimits::CountMinute(const ClockReading& now) {
  if (!anchored_) {
    anchored_ = true;
    anchorMs_ = MsOfDay(now.Wall);
    anchorSteadyMs_ = now.SteadyMs;
  }
  lastMinute_ = static_cast<int32_t>(CountedMs(now) / kMsPerMinute);
  return lastMinute_;
}

int32_t TimeLimits::MillisecondsToNextMinute(const ClockReading& now) const {
  return static_cast<int32_t>(kMsPerMinute - CountedMs(now) % kMsPerMinute);
}

void TimeLimits::BeginWait(const ClockReading& now) { waitStartMinute_ = CountMinute(now); }

void TimeLimits::Update(const ClockReading& now) {
  int32_t minute = CountMinute(now);
  if (newLeft_) endMinute_ = minute + left_;
  newLeft_ = false;
  left_ = static_cast<int16_t>(std::clamp<int32_t>(endMinute_ - minute, std::numeric_limits<int16_t>::min(),
                                                   std::numeric_limits<int16_t>::max()));
}

void TimeLimits::Pause(const ClockReading& now) {
  if (pausedAtSteadyMs_ < 0) pausedAtSteadyMs_ = now.SteadyMs;
}

// The anchor moves on by the pause: the count goes on from where it stood.
void TimeLimits::Resume(const ClockReading& now) {
  if (pausedAtSteadyMs_ < 0) return;
  if (anchored_) anchorSteadyMs_ += std::max<int64_t>(0, now.SteadyMs - pausedAtSteadyMs_);
  pausedAtSteadyMs_ = -1;
}
