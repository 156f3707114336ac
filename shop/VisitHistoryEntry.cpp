// The visit's line in the door folder's history, written after the exit.
#include "shop/Shop.h"
#include "shop/VisitHistory.h"

namespace {

VisitBalance BalanceOf(const PlayerRecord& p) { return {p.GoldOnHand, p.GoldInBank, p.Charm}; }

std::string HowEnded(const ExitReport& exit) {
  switch (exit.Cause) {
    case EndCause::Left: return "left";
    case EndCause::LostLine: return "lost line";
    case EndCause::TimeExpired: return "time expired";
    case EndCause::KeyboardTimeOut: return "keyboard time-out";
    case EndCause::SysopReturned: return "sent back by the sysop (F3)";
    case EndCause::SysopHungUp: return "hung up by the sysop (F4)";
    case EndCause::Error: break;
  }
  return "error: " + exit.Message;
}

}  // namespace

void Shop::NoteEntry() { State.AtEntry = BalanceOf(Player()); }

void Shop::WriteHistory(const ExitReport& exit, int64_t limitBytes) {
  if (!State.AtEntry || State.RegisterDirectory.empty()) return;
  VisitHistoryEntry entry{.When = door_.GetClock().Now(),
                          .Node = door_.Command().NodeNumber,
                          .CallerName = Player().CallerName,
                          .HowEnded = HowEnded(exit),
                          .Before = *State.AtEntry,
                          .After = BalanceOf(Player()),
                          .Events = State.HistoryEvents};
  try {
    AppendVisitHistory(State.RegisterDirectory, VisitHistoryLine(entry), limitBytes, door_.Setup().LockBoundMs);
  } catch (const RuntimeError&) {
    // The visit is over and saved: nothing is left to tell the caller, and
    // the error log's place was given back with the door's files.
  }
}
