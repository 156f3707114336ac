// Attacking Tam: exchanges of blows until one side falls or the caller runs.
#include "door/NumberText.h"
#include "door/Text.h"
#include "shop/FightRules.h"
#include "shop/RecordArithmetic.h"
#include "shop/Shop.h"

namespace {
const char kContinue[] = "|9|[|5|Press any key to continue|9|]";

std::string HitText(const char* lead, int16_t damage) {
  return std::string(lead) + NumberText(int64_t{damage}) + " |12|damage!";
}
}  // namespace

// Draws again until twice the draw lies within 0.7 to 1.3: a draw of 0.25 gives 0.5 and is thrown
// away, one of 0.4 gives 0.8 and is kept. The number of draws used therefore varies from call to
// call.
double Shop::DamageFactor() {
  for (;;) {
    float f = 2.0f * random_->Next();  // exact: doubling a float
    if (IsDamageFactor(f)) return f;
  }
}

// Same redrawing as DamageFactor, but only the lower bound of 0.6 is tested; the upper end is
// whatever twice the largest draw gives.
double Shop::RewardFactor() {
  for (;;) {
    float f = 2.0f * random_->Next();
    if (IsRewardFactor(f)) return f;
  }
}

Visit Shop::FightShopkeeper() {
  BlankLines(1);
  Print("|12|   Are you sure? Tam is a very strong warrior... |10|Y/|9|[|10|N|9|]");
  Outcome<KeyPress> key = Key();
  if (!key) return Visit::Ended;
  if (!KeyIs(*key, 'Y')) return Visit::Stay;
  return RunFight();
}

// A fight ends only with the caller leaving: by escape, defeat or victory.
// It counts as the day's visit from here on, however it ends.
Visit Shop::RunFight() {
  State.FightBegun = true;
  tamHitPoints_ = Fight::TamStartHitPoints;
  NoteInHistory("attacked Tam");
  if (Player().Level < Fight::SurpriseLevelLimit) {
    // Settled as it is announced: hanging up at this prompt must not dodge the blow.
    Blows surprise = SettleExchange(true);
    BlankLines(1);
    Print("|12|Tam's skill allows him to catch you by surprise!");
    BlankLines(1);
    if (PromptAndWait(kContinue) == Visit::Ended) return Visit::Ended;
    BlankLines(1);
    if (Visit after = ShowExchange(surprise); after != Visit::Stay) return after;
  }
  for (;;) {
    ShowFightMenu();
    Outcome<KeyPress> key = Key();
    if (!key) return Visit::Ended;
    Visit after = Visit::Stay;
    if (KeyIs(*key, 'A')) after = ShowExchange(SettleExchange(false));
    else if (KeyIs(*key, 'R')) after = RunAway();
    if (after != Visit::Stay) return after;
  }
}

void Shop::ShowFightMenu() {
  ClearWithLines(1);
  Print("|12|Fight!!");
  BlankLines(1);
  Print("|9|Tam's hit points : |15|" + NumberText(int64_t{tamHitPoints_}));
  Print("|9|Your hit points: |15|" + NumberText(int64_t{Player().HitPoints}));
  BlankLines(1);
  Print("       |9|(|12|A|9|)|10|ttack");
  Print("       |9|(|12|R|9|)|10|un");
  BlankLines(1);
}

// Every draw of the exchange, in the order the blows are shown; Tam's blow
// goes on the record before any of its prompts.
Shop::Blows Shop::SettleExchange(bool surprised) {
  Blows b;
  b.Surprised = surprised;
  // Both factors are drawn, also when only Tam strikes.
  double f1 = DamageFactor();
  double f2 = DamageFactor();
  b.CallerDamage = CallerDamage(Player().Strength, f1);
  b.TamDamage = TamDamage(Player().Defence, f2);
  if (!surprised) {
    b.CallerHits = CallerLands(Player().Strength, random_->Next());
    int64_t left = int64_t{tamHitPoints_} - (b.CallerHits ? b.CallerDamage : 0);
    b.TamFalls = left < 0;
    if (b.TamFalls) return b;
  }
  b.TamHits = TamLands(Player().Defence, random_->Next());
  if (b.TamHits) TakeBlow(b.TamDamage);
  return b;
}

Visit Shop::ShowExchange(const Blows& b) {
  if (!b.Surprised) {
    Print(b.CallerHits ? HitText("|12|You hit Tam for |15|", b.CallerDamage) : "|12|You miss Tam completely!");
    BlankLines(1);
    if (PromptAndWait(kContinue) == Visit::Ended) return Visit::Ended;
    if (b.CallerHits) tamHitPoints_ = ClampToInt16(int64_t{tamHitPoints_} - b.CallerDamage);
    if (b.TamFalls) return Victory();
  }
  Print(b.TamHits ? HitText("|12|Tam hits you for |15|", b.TamDamage) : "|12|Tam misses you completely!");
  BlankLines(1);
  if (PromptAndWait(kContinue) == Visit::Ended) return Visit::Ended;
  return AfterTamsBlow();
}

// A fatal blow takes the defeat's losses with it, before the caller sees them.
void Shop::TakeBlow(int16_t damage) {
  Player().HitPoints = ClampToInt16(int64_t{Player().HitPoints} - damage);
  if (Player().HitPoints >= 0) return;
  NoteInHistory("lost to Tam: " + TrimBlanks(NumberText(int64_t{Player().GoldOnHand})) + " gold and " +
                TrimBlanks(NumberText(int64_t{Player().Experience - ExperienceAfterDefeat(Player().Experience)})) +
                " experience");
  Player().GoldOnHand = 0;
  Player().Experience = ExperienceAfterDefeat(Player().Experience);
  Player().DefeatCode = Fight::DefeatCode;
}

Visit Shop::AfterTamsBlow() { return Player().HitPoints < 0 ? Defeat() : Visit::Stay; }

Visit Shop::RunAway() {
  if (Escapes(random_->Next())) {
    NoteInHistory("ran from Tam");
    Print("|10|You manage to escape! You quickly leave the pawn shop, realizing");
    Print("|10|that Tam is a much better warrior. You feel lucky that you didn't die.");
    BlankLines(1);
    return LeaveAfter(PromptAndWait(kContinue));
  }
  int16_t damage = TamDamage(Player().Defence, DamageFactor());
  // This blow always lands, and is taken as it is announced.
  TakeBlow(damage);
  Print("|12|Tam catches up to you and hits you from behind!");
  BlankLines(1);
  if (PromptAndWait(kContinue) == Visit::Ended) return Visit::Ended;
  BlankLines(1);
  Print(HitText("|12|Tam hits you for |15|", damage));
  BlankLines(1);
  if (PromptAndWait(kContinue) == Visit::Ended) return Visit::Ended;
  return AfterTamsBlow();
}

Visit Shop::Victory() {
  double experienceFactor = RewardFactor();
  double goldFactor = RewardFactor();
  BlankLines(1);
  Print("|10|You have defeated Tam!!");
  BlankLines(1);
  if (PromptAndWait(kContinue) == Visit::Ended) return Visit::Ended;
  double experience = Reward(Fight::ExperienceRewardBase, experienceFactor);
  double gold = Reward(Fight::GoldRewardBase, goldFactor);
  BlankLines(1);
  Print("|10|You get |15|" + NumberText(experience) + " |10|experience!");
  BlankLines(1);
  if (PromptAndWait(kContinue) == Visit::Ended) return Visit::Ended;
  BlankLines(1);
  Print("|10|You get |15|" + NumberText(gold) + " |10|gold!");
  BlankLines(1);
  if (PromptAndWait(kContinue) == Visit::Ended) return Visit::Ended;
  // Held at the 32-bit limit rather than wrapping.
  Player().Experience = StoreWhole32(Player().Experience + experience);
  Player().GoldOnHand = StoreWhole32(Player().GoldOnHand + gold);
  NoteInHistory("beat Tam for " + TrimBlanks(NumberText(experience)) + " experience and " +
                TrimBlanks(NumberText(gold)) + " gold");
  return LootShopkeeper();
}

Visit Shop::Defeat() {
  BlankLines(1);
  Print("|9|Sadly, you have been defeated...you lose all of your gold on hand,");
  Print("|9|and ten percent of your experience. Goodbye, warrior.");
  BlankLines(1);
  // The losses went on the record with the blow (TakeBlow).
  return LeaveAfter(PromptAndWait(kContinue));
}
