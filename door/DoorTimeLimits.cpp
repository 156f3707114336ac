// The door's side of the caller's minutes: both clocks read at once, the
// minutes counted down, and the end when they run out.
#include "door/Door.h"

ClockReading Door::ReadClocks() {
  Clock& clock = host_.GetClock();
  return {clock.Now(), clock.SteadyMilliseconds()};
}

void Door::UpdateTimeLeft() { state_.Time.Update(ReadClocks()); }

Visit Door::TimeLimitExit(TimeLimit limit) {
  ClearScreen();
  PrintInColor(2, 0, 0,
               limit == TimeLimit::Expired ? "Time expired! Terminating ..." : "KeyBoard TimeOut! Terminating ...",
               LineEnd::NewLine);
  return RecordEnd({.Back = WriteBack::CallerData,
                     .Cause = limit == TimeLimit::Expired ? EndCause::TimeExpired : EndCause::KeyboardTimeOut});
}
