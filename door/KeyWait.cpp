// What the door does on every pass of a key wait, and the sysop's keys.
#include <algorithm>

#include "door/Door.h"
#include "door/PlayerRecord.h"

void Door::WaitBegins() {
  // The time-out counts the clock's minute changes from here on, so the
  // sysop's F1 and F2 do not move it.
  state_.Time.BeginWait(ReadClocks());
}

Visit Door::WaitPass() {
  if (CheckTermination() == Visit::Ended) return Visit::Ended;
  if (ChatChannel* chat = host_.Chat(); chat && chat->ChatWanted() && ChatWithSysop(*chat) == Visit::Ended)
    return Visit::Ended;
  if (ShowStatusLine() == Visit::Ended) return Visit::Ended;
  UpdateTimeLeft();
  if (state_.Run.RecordLoaded) host_.DescribeNode(TrimRight(statusLine_.Caller()), state_.Time.Left());
  if (state_.Time.Left() < 3) return TimeLimitExit(TimeLimit::Expired);
  if (state_.Time.MinutesWaited() >= 3) return TimeLimitExit(TimeLimit::KeyboardTimeOut);
  return Visit::Stay;
}

// Row 25 from the minutes left and the record, as a program step: a bad
// /DB field ends the run.
Visit Door::ShowStatusLine() {
  return RunStep(ProgramStep, [&] { statusLine_.Show(state_.Time.Left(), callerRecord_.Record()); }).Flow();
}

// The status line, the node's description and both limits count whole
// minutes of the door's own minute count, which a clock step does not move.
// A pass draws the status line before it counts, so the pass that counted a
// new minute is followed by one more at once.
int Door::MillisecondsToNextChange() {
  if (statusLine_.Behind(state_.Time.Left())) return 0;
  return state_.Time.MillisecondsToNextMinute(ReadClocks());
}

Visit Door::FunctionKey(int number) {
  switch (number) {
    case 1:
      state_.Time.SetLeft(static_cast<int16_t>(std::min(state_.Time.Left() + 5, 999)));
      break;
    case 2:
      state_.Time.SetLeft(static_cast<int16_t>(std::max(state_.Time.Left() - 5, 1)));
      break;
    case 3:
      ClearScreen();
      PrintInColor(15, 0, 0, "The SysOp is Returning you to VARN!!", LineEnd::NewLine);
      if (Wait(2000) == Visit::Ended) return Visit::Ended;
      return RecordEnd({.Kind = EndKind::Quiet, .Back = WriteBack::CallerData, .Cause = EndCause::SysopReturned});
    case 4:
      if (state_.Run.PortOpened) host_.GetLine().SetDtr(false);  // hang up the line
      return RecordEnd({.Kind = EndKind::Quiet, .Back = WriteBack::CallerData, .Cause = EndCause::SysopHungUp});
    default:
      break;  // any other key is ignored
  }
  return Visit::Stay;
}
