// Attacking Tam: exchanges of blows until one side falls or the caller runs.
#include "door/NumberText.h"
#include "shop/FightRules.h"
#include "shop/RecordArithmetic.h"
#include "shop/Shop.h"

namespace {
const char kContinue[] = "|9|[|5|Press any key to continue|9|]";

std::string HitText(const char* lead, int16_t damage) {
  return std::string(lead) + NumberText(int64_t{damage}) + " |12|damage!";
}
}  // namespace

double Shop::DamageFactor() {
  for (;;) {
    float f = 2.0f * random_->Next();  // exact: doubling a float
    if (IsDamageFactor(f)) return f;
  }
}

double Shop::RewardFactor() {
  for (;;) {
    float f = 2.0f * random_->Next();
    if (IsRewardFactor(f)) return f;
  }
}

Visit Shop::FightShopkeeper() {
  BlankLines(1);
  Print("|12|   Are you sure? Tam is a very strong warrior... |10|Y/|9|[|10|N|9|]");
  WaitResult<KeyPress> key = Key();
  if (key.Ended()) return Visit::Ended;
  if (!KeyIs(*key, 'Y')) return Visit::Stay;
  return RunFight();
}

// A fight ends only with the caller leaving: by escape, defeat or victory.
Visit Shop::RunFight() {
  tamHitPoints_ = Fight::TamStartHitPoints;
  if (Player().Level < Fight::SurpriseLevelLimit) {
    BlankLines(1);
    Print("|12|Tam's skill allows him to catch you by surprise!");
    BlankLines(1);
    if (PromptAndWait(kContinue) == Visit::Ended) return Visit::Ended;
    BlankLines(1);
    if (Visit after = Exchange(true); after != Visit::Stay) return after;
  }
  for (;;) {
    ShowFightMenu();
    WaitResult<KeyPress> key = Key();
    if (key.Ended()) return Visit::Ended;
    Visit after = Visit::Stay;
    if (KeyIs(*key, 'A')) after = Exchange(false);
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

Visit Shop::Exchange(bool surprised) {
  // Both factors are drawn, also when only Tam strikes.
  double f1 = DamageFactor();
  double f2 = DamageFactor();
  int16_t callerDamage = CallerDamage(Player().Strength, f1);
  int16_t tamDamage = TamDamage(Player().Defence, f2);
  if (!surprised) {
    bool hit = CallerLands(Player().Strength, random_->Next());
    Print(hit ? HitText("|12|You hit Tam for |15|", callerDamage) : "|12|You miss Tam completely!");
    BlankLines(1);
    if (PromptAndWait(kContinue) == Visit::Ended) return Visit::Ended;
    if (hit) tamHitPoints_ = ClampToInt16(int64_t{tamHitPoints_} - callerDamage);
    if (tamHitPoints_ < 0) return Victory();
  }
  bool hit = TamLands(Player().Defence, random_->Next());
  Print(hit ? HitText("|12|Tam hits you for |15|", tamDamage) : "|12|Tam misses you completely!");
  BlankLines(1);
  if (PromptAndWait(kContinue) == Visit::Ended) return Visit::Ended;
  return hit ? TamStrikes(tamDamage) : Visit::Stay;
}

Visit Shop::TamStrikes(int16_t damage) {
  Player().HitPoints = ClampToInt16(int64_t{Player().HitPoints} - damage);
  return Player().HitPoints < 0 ? Defeat() : Visit::Stay;
}

Visit Shop::RunAway() {
  if (Escapes(random_->Next())) {
    Print("|10|You manage to escape! You quickly leave the pawn shop, realizing");
    Print("|10|that Tam is a much better warrior. You feel lucky that you didn't die.");
    BlankLines(1);
    return LeaveAfter(PromptAndWait(kContinue));
  }
  int16_t damage = TamDamage(Player().Defence, DamageFactor());
  Print("|12|Tam catches up to you and hits you from behind!");
  BlankLines(1);
  if (PromptAndWait(kContinue) == Visit::Ended) return Visit::Ended;
  BlankLines(1);
  Print(HitText("|12|Tam hits you for |15|", damage));
  BlankLines(1);
  if (PromptAndWait(kContinue) == Visit::Ended) return Visit::Ended;
  // This blow always lands.
  return TamStrikes(damage);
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
  return LootShopkeeper();
}

Visit Shop::Defeat() {
  BlankLines(1);
  Print("|9|Sadly, you have been defeated...you lose all of your gold on hand,");
  Print("|9|and ten percent of your experience. Goodbye, warrior.");
  Player().GoldOnHand = 0;
  Player().Experience = ExperienceAfterDefeat(Player().Experience);
  BlankLines(1);
  if (PromptAndWait(kContinue) == Visit::Ended) return Visit::Ended;
  Player().DefeatCode = Fight::DefeatCode;
  return Visit::LeaveShop;
}
