// The caller's minutes, counted down by the clock at every key wait, and the
// two limits: time expired and keyboard time-out.
#include "door/TimeLimits.h"

#include <algorithm>
#include <limits>

#include "door/Door.h"

void TimeLimits::NoteMinute(int16_t minute) {
  if (lastMinuteSeen_ >= 0 && minute != lastMinuteSeen_) ++minuteChanges_;
  lastMinuteSeen_ = minute;
}

void TimeLimits::BeginWait(int16_t minuteOfDay) {
  NoteMinute(minuteOfDay);
  waitStartChanges_ = minuteChanges_;
}

void TimeLimits::Update(int16_t minuteOfDay) {
  int now = minuteOfDay;
  NoteMinute(minuteOfDay);
  if (left_ != lastLeft_) {
    startMinute_ = minuteOfDay;
    // Kept inside 16 bits for a drop file that grants nearly 32767 minutes.
    endMinute_ = static_cast<int16_t>(std::min<int>(now + left_, std::numeric_limits<int16_t>::max()));
  }
  if (now < startMinute_) now += 1440;  // the clock has passed midnight since
  left_ = static_cast<int16_t>(endMinute_ - now);
  lastLeft_ = left_;
}

int16_t Door::MinuteOfDay() {
  LocalTime now = Host.GetClock().Now();
  return static_cast<int16_t>(now.Hour * 60 + now.Minute);
}

void Door::UpdateTimeLeft() { State.Time.Update(MinuteOfDay()); }

void Door::TimeLimitExit(TimeLimit limit) {
  ClearScreen();
  PrintInColor(2, 0, 0,
               limit == TimeLimit::Expired ? "Time expired! Terminating ..." : "KeyBoard TimeOut! Terminating ...",
               LineEnd::NewLine);
  FatalExit("", WriteBack::CallerData);
}
