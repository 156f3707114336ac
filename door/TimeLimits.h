#pragma once
// The caller's minutes, counted down at each key wait, and the minutes that
// the keyboard time-out counts. The door reads the clocks; this class only
// counts.
#include <cstdint>

#include "platform/Clock.h"

// The two limits that end a visit at a key wait.
enum class TimeLimit { Expired, KeyboardTimeOut };

// One look at both clocks.
struct ClockReading {
  LocalTime Wall;
  int64_t SteadyMs = 0;
};

class TimeLimits {
 public:
  int16_t Left() const { return left_; }
  // The drop file's minutes, or the sysop's F1 and F2: counted from the
  // minute of the next update.
  void SetLeft(int16_t minutes) {
    left_ = minutes;
    newLeft_ = true;
  }
  // Counts the minutes left down to the minute of `now`.
  void Update(const ClockReading& now);
  // A key wait begins: the keyboard time-out counts minutes from here, so
  // the sysop's F1 and F2 do not move it.
  void BeginWait(const ClockReading& now);
  // Minute changes of the clock since the key wait began.
  int32_t MinutesWaited() const { return lastMinute_ - waitStartMinute_; }
  // A chat with the sysop: from Pause to Resume the count stands still, so
  // neither the minutes left nor the keyboard time-out move.
  void Pause(const ClockReading& now);
  void Resume(const ClockReading& now);
  // Until the minute count next changes (1 to 60000 ms).
  int32_t MillisecondsToNextMinute(const ClockReading& now) const;

 private:
  // Moves the count to `now` (the first reading anchors it) and returns it:
  // the clock's minutes since midnight of the first reading, the wall
  // clock's minute then, moved on by the steady clock only. The count
  // changes when the wall clock's minute does, runs on past midnight, and
  // a clock stepped back or forward moves it not at all.
  int32_t CountMinute(const ClockReading& now);
  // The time of day the count is at: the anchor moved on by the steady
  // clock, or the wall clock's before the first reading.
  int64_t CountedMs(const ClockReading& now) const;

  int16_t left_ = 0;
  // Set and not counted from yet; a flag rather than a comparison, since
  // the first value may be the count's own 0.
  bool newLeft_ = false;
  int32_t endMinute_ = 0;
  int32_t lastMinute_ = 0;
  int32_t waitStartMinute_ = 0;
  bool anchored_ = false;
  int64_t anchorMs_ = 0;        // the first reading's wall time of day
  int64_t anchorSteadyMs_ = 0;  // and steady clock
  int64_t pausedAtSteadyMs_ = -1;  // while paused
};
