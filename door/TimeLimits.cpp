// The caller's minutes, counted down at every key wait by the time that really
// passed, and the two limits: time expired and keyboard time-out.
#include "door/TimeLimits.h"

#include <algorithm>
#include <limits>

#include "door/Door.h"

int32_t TimeLimits::Minute(const ClockReading& now) {
  if (!anchored_) {
    anchored_ = true;
    const LocalTime& t = now.Wall;
    // Milliseconds since midnight, seconds included, so minutes change with the wall clock: a
    // first reading at 23:59:30 gives 1439, and 45 seconds later the count is 1440.
    anchorMs_ = ((t.Hour * 60 + t.Minute) * 60 + t.Second) * 1000LL + t.Millisecond;
    anchorSteadyMs_ = now.SteadyMs;
  }
  int64_t passed = std::max<int64_t>(0, now.SteadyMs - anchorSteadyMs_);
  lastMinute_ = static_cast<int32_t>((anchorMs_ + passed) / 60000);
  return lastMinute_;
}

// Minute also sets lastMinute_, so MinutesWaited starts at 0.
void TimeLimits::BeginWait(const ClockReading& now) { waitStartMinute_ = Minute(now); }

void TimeLimits::Update(const ClockReading& now) {
  int32_t minute = Minute(now);
  // A difference means SetLeft changed the minutes since the last update, so the end is set anew:
  // 30 minutes at minute 600 end at 630, and at 605 25 are left.
  if (left_ != lastLeft_) endMinute_ = minute + left_;
  left_ = static_cast<int16_t>(std::clamp<int32_t>(endMinute_ - minute, std::numeric_limits<int16_t>::min(),
                                                   std::numeric_limits<int16_t>::max()));
  lastLeft_ = left_;
}

ClockReading Door::ReadClocks() {
  Clock& clock = Host.GetClock();
  return {clock.Now(), clock.SteadyMilliseconds()};
}

void Door::UpdateTimeLeft() { State.Time.Update(ReadClocks()); }

void Door::TimeLimitExit(TimeLimit limit) {
  ClearScreen();
  PrintInColor(2, 0, 0,
               limit == TimeLimit::Expired ? "Time expired! Terminating ..." : "KeyBoard TimeOut! Terminating ...",
               LineEnd::NewLine);
  FatalExit("", WriteBack::CallerData);
}
