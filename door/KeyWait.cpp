// What the door does on every pass of a key wait, and the sysop's keys.
#include <algorithm>

#include "door/Door.h"
#include "door/PlayerRecord.h"

void Door::WaitBegins() {
  // The time-out counts the clock's minute changes from here on, so the
  // sysop's F1 and F2 do not move it.
  State.Time.BeginWait(ReadClocks());
}

void Door::WaitPass() {
  CheckTermination();
  FatalOnError([&] { ShowStatusLine(); });
  UpdateTimeLeft();
  if (State.Run.RecordLoaded) Host.DescribeNode(TrimRight(State.Status.Text), State.Time.Left());
  if (State.Time.Left() < 3) TimeLimitExit(TimeLimit::Expired);
  if (State.Time.MinutesWaited() >= 3) TimeLimitExit(TimeLimit::KeyboardTimeOut);
}

namespace {
constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62;
}

void Door::OtherKey(std::string_view key) {
  if (key.empty()) return;
  switch (static_cast<uint8_t>(key.back())) {
    case kF1:
      State.Time.SetLeft(static_cast<int16_t>(std::min(State.Time.Left() + 5, 999)));
      break;
    case kF2:
      State.Time.SetLeft(static_cast<int16_t>(std::max(State.Time.Left() - 5, 1)));
      break;
    case kF3:
      ClearScreen();
      PrintInColor(15, 0, 0, "The SysOp is Returning you to VARN!!", LineEnd::NewLine);
      Wait(2000);
      throw VisitEnded{WriteBack::CallerData};
    case kF4:
      if (State.Run.PortOpened) Host.GetLine().SetDtr(false);  // hang up the line
      throw VisitEnded{WriteBack::CallerData};
    default:
      break;  // any other key is ignored
  }
}
