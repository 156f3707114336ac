// The caller's minutes, counted down by the clock at every key wait, and the
// two limits: time expired and keyboard time-out.
#include <algorithm>
#include <limits>

#include "door/Door.h"

int16_t Door::MinuteOfDay() {
  LocalTime now = Host.GetClock().Now();
  return static_cast<int16_t>(now.Hour * 60 + now.Minute);
}

void Door::NoteMinute(int16_t minute) {
  if (State.LastMinuteSeen >= 0 && minute != State.LastMinuteSeen) ++State.MinuteChanges;
  State.LastMinuteSeen = minute;
}

void Door::UpdateTimeLeft() {
  int now = MinuteOfDay();
  NoteMinute(static_cast<int16_t>(now));
  if (State.TimeLeft != State.LastTimeLeft) {
    State.StartMinute = static_cast<int16_t>(now);
    // Kept inside 16 bits for a drop file that grants nearly 32767 minutes.
    State.EndMinute = static_cast<int16_t>(std::min<int>(now + State.TimeLeft, std::numeric_limits<int16_t>::max()));
  }
  if (now < State.StartMinute) now += 1440;  // the clock has passed midnight since
  State.TimeLeft = static_cast<int16_t>(State.EndMinute - now);
  State.LastTimeLeft = State.TimeLeft;
}

void Door::TimeLimitExit(int kind) {
  ClearScreen();
  PrintInColor(2, 0, 0, kind == 1 ? "Time expired! Terminating ..." : "KeyBoard TimeOut! Terminating ...", 1);
  FatalExit("", 1);
}
