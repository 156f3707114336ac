#pragma once
// The caller's minutes, counted down by the minute of the day at each key
// wait, and the minute changes that the keyboard time-out counts. The door
// reads the clock; this class only counts.
#include <cstdint>

// The two limits that end a visit at a key wait.
enum class TimeLimit { Expired, KeyboardTimeOut };

class TimeLimits {
 public:
  int16_t Left() const { return left_; }
  // The drop file's minutes, or the sysop's F1 and F2: counted from the
  // minute of the next update.
  void SetLeft(int16_t minutes) { left_ = minutes; }
  // Counts the minutes left down to `minuteOfDay` (0 to 1439).
  void Update(int16_t minuteOfDay);
  // A key wait begins: the keyboard time-out counts minute changes from here,
  // so the sysop's F1 and F2 do not move it.
  void BeginWait(int16_t minuteOfDay);
  // Minute changes of the clock since the key wait began.
  int32_t MinutesWaited() const { return minuteChanges_ - waitStartChanges_; }

 private:
  void NoteMinute(int16_t minute);

  int16_t left_ = 0;
  int16_t lastLeft_ = 0;  // left_ as the last update left it
  int16_t startMinute_ = 0;
  int16_t endMinute_ = 0;
  int32_t minuteChanges_ = 0;  // minute changes of the clock seen so far
  int32_t waitStartChanges_ = 0;
  int16_t lastMinuteSeen_ = -1;
};
