// The program's main line: start the door, consult the visit register, and
// either let the caller into the shop or turn the caller away for today.
#include "door/PlayerRecord.h"
#include "door/Text.h"
#include "shop/DoorIdentity.h"
#include "shop/Shop.h"
#include "shop/VisitRegister.h"

namespace {

const char kTitleOnLeaving[] = "                             |9|Tam's Pawn Shop |12|v|9|1.0";
const char kAuthorLine[] = "                                |9|J|12|ory |9|V|12|antreece";

// The door's setup with the program's own name and version.
DoorSetup WithProgramName(DoorSetup setup) {
  setup.DoorName = PadText(DoorNameText, 30);
  setup.DoorVersion = PadText(DoorVersionText, 10);
  return setup;
}

}  // namespace

Shop::Shop(Door& door, std::unique_ptr<RandomSource> random)
    : door_(door), random_(std::move(random)) {}

Visit Shop::Run() {
  door_.Prepare(WithProgramName(door_.Setup()));
  if (door_.StartDoor() == Visit::Ended) return Visit::Ended;
  NoteEntry();
  // File steps retry inside the door's RunStep; any other error raised in
  // the shop ends the run without writing back.
  try {
    SeedRandom();
    if (!FindRegisterDirectory()) return LeaveShop();
    std::optional<bool> admitted = FindVisitRecord();
    if (!admitted) return Visit::Ended;
    // That visit owns the record: this one leaves without the way out.
    if (!*admitted) return TurnAwayInUse();
    // Once the record changed or a fight began the visit counts, however it
    // ends: a caller who hangs up in a fight must not come back for more today.
    door_.AfterRecordWritten([this](bool changed) {
      return changed || State.Leaving || State.FightBegun ? WriteVisitRecord() : Visit::Stay;
    });
    switch (VisitedToday() ? TurnAway() : Enter()) {
      case Visit::Ended:
        return Visit::Ended;
      case Visit::Stay:
      case Visit::LeaveShop:
        return LeaveShop();
    }
  } catch (const RuntimeError& e) {
    return door_.ProgramError(e.Number);
  }
  return Visit::Ended;
}

void Shop::SeedRandom() {
  if (!random_)
    random_ = std::make_unique<ClockSeededRandom>(door_.GetClock().Now().SecondsSinceMidnight());
}

// The command line's parser found it (or found none) by the register's rule.
bool Shop::FindRegisterDirectory() {
  const std::optional<std::string>& found = door_.Command().RegisterDirectory;
  State.RegisterDirectory = found.value_or("");
  return found.has_value();
}

std::optional<bool> Shop::FindVisitRecord() {
  auto doing = door_.Doing("finding the caller in the visit register");
  Outcome<VisitLookup> found = door_.RunStep(FileStep, [this] {
    std::string today = TodayStamp(door_.GetClock().Now());
    return FindOrAddVisitor(State.RegisterDirectory, Player().CallerName, today, door_.Setup().LockBoundMs);
  });
  if (!found) return std::nullopt;
  if (!found->CountProblem.empty() && door_.AppendErrorLog(found->CountProblem).Flow() == Visit::Ended)
    return std::nullopt;
  if (found->InUseElsewhere) return false;
  State.VisitCount = found->VisitCount;
  State.VisitRecordNumber = found->RecordNumber;
  State.StoredDate = found->StoredDate;
  State.VisitClaim = std::move(found->Claim);
  return true;
}

bool Shop::VisitedToday() { return State.StoredDate == TodayStamp(door_.GetClock().Now()); }

Visit Shop::WriteVisitRecord() {
  // No record: no "/CP" path was found, or the register had no room today.
  if (State.VisitRecordNumber <= 0 || State.VisitDated) return Visit::Stay;
  State.VisitDated = true;
  // A register that cannot be written (a full disk) costs the caller
  // nothing but the date: the visit is logged and the way out goes on.
  std::string what = "Visit register " + ResolvePath(VisitRecordsPath(State.RegisterDirectory)) + " not written";
  return door_
      .RunStep({StepTries::FileAccess, OnGiveUp::Log, what},
               [this] {
                 // The date of leaving, not of entering: a visit may span midnight.
                 std::string today = TodayStamp(door_.GetClock().Now());
                 ::WriteVisitRecord(State.RegisterDirectory, State.VisitRecordNumber, Player().CallerName, today,
                                    door_.Setup().LockBoundMs);
               })
      .Flow();
}

Visit Shop::TurnAway() {
  NoteInHistory("turned away: came in today already");
  ClearWithLines(4);
  Print("|10|You  follow the  path  that  usually  leads to  |9|Tam's Pawn Shop|10|,  but");
  Print("|10|there's nothing at the end of it. You promise to come back tommorrow,");
  Print("|10|and you are sure the shop will be back then.");
  BlankLines(1);
  return PromptAndWait("|9|[|5|Press any key to continue|9|]");
}

// The caller is in the shop on another node right now. That visit owns the
// record: this one must never write it back, whatever way it ends.
Visit Shop::TurnAwayInUse() {
  door_.RefuseWriteBack();
  NoteInHistory("turned away: in the shop on another node");
  if (door_.AppendErrorLog(TrimBlanks(Player().CallerName) + " is in the shop on another node: turned away")
          .Flow() == Visit::Ended)
    return Visit::Ended;
  ClearWithLines(4);
  Print("|10|Tam looks up from his counter: |12|\"Weren't you here a moment ago?\"");
  Print("|10|You are in |9|Tam's Pawn Shop|10| on another node already. Finish that visit first.");
  BlankLines(1);
  return PromptAndWait("|9|[|5|Press any key to continue|9|]");
}

Visit Shop::LeaveShop() {
  // Record and drop file first: a host may kill the door during the
  // credits' pause, and the register's date is worth less than the visit.
  // The date goes in as soon as the record is back, changed or not; here
  // when no record was written.
  State.Leaving = true;
  if (door_.SaveCallerData() == Visit::Ended || WriteVisitRecord() == Visit::Ended) return Visit::Ended;
  return ShowCredits(3, kTitleOnLeaving, 7);
}

Visit Shop::ShowCredits(int16_t linesBeforeTitle, std::string_view title, int16_t linesBeforePause) {
  ClearWithLines(linesBeforeTitle);
  Print(title);
  BlankLines(1);
  Print("                           |12|       Written by");
  BlankLines(1);
  Print(kAuthorLine);
  BlankLines(linesBeforePause);
  Print("                           |10|Pausing for five seconds");
  PrintOpen("                                  |15|");
  for (int i = 0; i < 5; ++i) {
    PrintOpen("|15|. ");
    if (Pause(1) == Visit::Ended) return Visit::Ended;
  }
  Print("|15| ");
  return Visit::Stay;
}

void Shop::ClearWithLines(int16_t count) {
  door_.ClearScreen();
  BlankLines(count);
}

Visit Shop::PromptAndWait(std::string_view prompt) {
  Print(prompt);
  return Key().Flow();
}

Visit Shop::LeaveAfter(Visit wait) { return wait == Visit::Ended ? Visit::Ended : Visit::LeaveShop;
}
