// What the door does on every pass of a key wait, and the sysop's keys.
#include <algorithm>

#include "door/Door.h"

void Door::WaitBegins() {
  // The time-out counts the clock's minute changes from here on, so the
  // sysop's F1 and F2 do not move it.
  NoteMinute(MinuteOfDay());
  State.WaitStartMinuteCount = State.MinuteChanges;
}

void Door::WaitPass() {
  CheckTermination();
  WithRetry([&] { ShowStatusLine(); });
  UpdateTimeLeft();
  if (State.TimeLeft < 3) TimeLimitExit(1);
  if (State.MinuteChanges - State.WaitStartMinuteCount >= 3) TimeLimitExit(2);
}

namespace {
constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62;
}

void Door::OtherKey(std::string_view key) {
  if (key.empty()) return;
  switch (static_cast<uint8_t>(key.back())) {
    case kF1:
      State.TimeLeft = static_cast<int16_t>(std::min(State.TimeLeft + 5, 999));
      break;
    case kF2:
      State.TimeLeft = static_cast<int16_t>(std::max(State.TimeLeft - 5, 1));
      break;
    case kF3:
      ClearScreen();
      PrintInColor(15, 0, 0, "The SysOp is Returning you to VARN!!", 1);
      Wait(2000);
      ExitDoor(1);
    case kF4:
      if (State.PortOpened == 1) Host.GetLine().SetDtr(false);  // hang up the line
      ExitDoor(1);
    default:
      break;  // any other key is ignored
  }
}
