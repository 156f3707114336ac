// The line drops, or the host ends the door (SIGTERM, then SIGKILL a quarter
// of a second later, as some hosts do), at many points of a visit. Every
// time Bob's record is written back whole with the changes made up to that
// point and no other byte of the player file moves; the drop file is
// rewritten, the log tells of the lost carrier, and the register holds the
// visit's date once his record changed or the visit reached the exit credits.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <thread>

#include "ShellCommand.h"
#include "ShopWorld.h"
#include "TmuxPanes.h"
#include "VisitSteps.h"
#include "shop/FightRules.h"

namespace {

using namespace std::chrono;

const char kFightMenuEnd[] = "un\r\n";  // "(R)un", the fight menu's last line

// The number shown after `label`, past colour sequences and blanks.
// The last one shown counts.
std::optional<int64_t> NumberAfter(const std::string& text, const std::string& label) {
  size_t at = text.rfind(label);
  if (at == std::string::npos) return std::nullopt;
  size_t i = at + label.size();
  while (i < text.size() && (text[i] == ' ' || text[i] == '\x1b')) {
    if (text[i] == '\x1b') i = text.find('m', i);
    if (i == std::string::npos) return std::nullopt;
    ++i;
  }
  size_t end = i;
  if (end < text.size() && text[end] == '-') ++end;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  if (end == i) return std::nullopt;
  return std::stoll(text.substr(i, end - i));
}

// Waits for whichever of two texts comes: 0 or 1, -1 when neither does.
int ExpectEither(CallerSession& c, const std::string& a, const std::string& b) {
  auto end = steady_clock::now() + seconds(12);
  while (steady_clock::now() < end) {
    if (c.process->WaitFor(a, milliseconds(40))) return 0;
    if (c.process->WaitFor(b, milliseconds(1))) return 1;
  }
  ADD_FAILURE() << "neither \"" << a << "\" nor \"" << b << "\" came";
  return -1;
}

// A fight once begun counts as the day's visit.
bool StartFight(Progress& p) {
  if (!(EnterShop(p) && Choose(p, "a") && p.Caller.Answer("Are you sure?", "y"))) return false;
  p.RegisterWritten = true;
  return p.Caller.Expect("Fight!!");
}

// One round from the fight menu: the caller's blow, then Tam's unless he fell.
// True when Tam was beaten.
bool FightRound(Progress& p, bool& tamBeaten) {
  CallerSession& c = p.Caller;
  if (!c.Answer(kFightMenuEnd, "a") || !c.Answer(kContinue, " ")) return false;
  int next = ExpectEither(c, "You have defeated Tam!!", "Tam ");
  if (next < 0) return false;
  tamBeaten = next == 0;
  if (tamBeaten) return true;
  return c.Answer(kContinue, " ");
}

// Rounds until Tam falls; the caller is strong enough and never hit.
bool BeatTam(Progress& p) {
  if (!StartFight(p)) return false;
  for (int round = 0; round < 20; ++round) {
    bool beaten = false;
    if (!FightRound(p, beaten)) return false;
    if (beaten) return true;
    if (!p.Caller.Expect("Fight!!")) return false;
  }
  ADD_FAILURE() << "Tam did not fall";
  return false;
}

// Through the victory up to the loot screen; the rewards are applied after
// the last of their keys.
bool BeatTamAndTakeTheRewards(Progress& p) {
  CallerSession& c = p.Caller;
  if (!BeatTam(p) || !c.Answer(kContinue, " ") || !c.Expect("experience!") || !c.Expect(kContinue)) return false;
  auto experience = NumberAfter(c.process->Received(), "You get ");
  c.process->Send(" ");
  if (!c.Expect("gold!") || !c.Expect(kContinue)) return false;
  auto gold = NumberAfter(c.process->Received(), "You get ");
  if (!experience || !gold) {
    ADD_FAILURE() << "rewards not shown";
    return false;
  }
  c.process->Send(" ");
  if (!c.Expect("What do you want to take?")) return false;
  p.Expected.Experience += static_cast<int32_t>(*experience);
  p.Expected.GoldOnHand += static_cast<int32_t>(*gold);
  return true;
}

// The caller without defence: Tam's first blow, 32767, ends the fight.
bool LoseToTam(Progress& p) {
  CallerSession& c = p.Caller;
  if (!StartFight(p) || !c.Answer(kFightMenuEnd, "a") || !c.Answer(kContinue, " ") ||
      !c.Expect("Tam hits you for") || !c.Answer(kContinue, " ") || !c.Expect("Sadly, you have been defeated") ||
      !c.Expect(kContinue))
    return false;
  p.Expected.HitPoints = static_cast<int16_t>(p.Expected.HitPoints - 32767);
  p.Expected.GoldOnHand = 0;
  p.Expected.Experience = ExperienceAfterDefeat(p.Expected.Experience);
  p.Expected.DefeatCode = Fight::DefeatCode;  // taken with the blow
  return true;
}

void StrongAndUntouchable(PlayerRecord& bob) {
  bob.Strength = 32000;
  bob.Defence = 32000;
}

void WeakButHardToKill(PlayerRecord& bob) {
  bob.Strength = 1;
  bob.Defence = 2000;  // Tam lands about half his blows, for about 110
  bob.HitPoints = bob.MaxHitPoints = 30000;
}

void Defenceless(PlayerRecord& bob) {
  bob.Strength = 1;
  bob.Defence = 0;
}

void Rich(PlayerRecord& bob) { bob.GoldOnHand = 300000000; }

struct FaultPoint {
  const char* Name;
  std::function<void(PlayerRecord&)> Shape;
  std::function<bool(Progress&)> Reach;
};

const FaultPoint kPoints[] = {
    {"AtTheIntro", nullptr, [](Progress& p) { return p.Caller.Expect(kContinue); }},
    {"DuringTheIntroCredits", nullptr,
     [](Progress& p) {
       return p.Caller.Answer(kContinue, " ") && p.Caller.Expect("Pausing for five seconds") &&
              p.Caller.Expect(". ");
     }},
    {"AtTheMenuAfterADeposit", nullptr, EnterAndDeposit},
    {"InTheMiddleOfABankAmount", nullptr,
     [](Progress& p) {
       return EnterAndDeposit(p) && Choose(p, "g") && p.Caller.Answer("eturn", "d") &&
              p.Caller.Expect("How much to deposit?") && p.Caller.TypeKeys("12");
     }},
    {"DuringTheStatisticsOutput", nullptr,
     [](Progress& p) {
       if (!EnterAndDeposit(p)) return false;
       p.Caller.process->Send("v");
       return true;
     }},
    {"DuringTheTipScreen", nullptr,
     [](Progress& p) {
       if (!EnterAndDeposit(p)) return false;
       p.Caller.process->Send("t");
       std::this_thread::sleep_for(milliseconds(3));
       return true;
     }},
    {"AfterATip", nullptr, [](Progress& p) { return EnterShop(p) && TellTip(p); }},
    {"AtThePurchaseQuestion", Rich,
     [](Progress& p) {
       return EnterShop(p) && Choose(p, "b") &&
              p.Caller.Answer("Which item would you like to buy?", "1") && p.Caller.Expect("Buy it?");
     }},
    {"AfterAPurchase", Rich,
     [](Progress& p) {
       if (!(EnterShop(p) && Choose(p, "b") &&
             p.Caller.Answer("Which item would you like to buy?", "1") && p.Caller.Answer("Buy it?", "y") &&
             p.Caller.Expect("Here you go!")))
         return false;
       p.Complete = [](PlayerRecord& e, const PlayerRecord& onDisk) {
         int w = onDisk.WeaponNumber;
         if (w < 2 || w > 15) return;  // the comparison then shows the difference
         // The old weapon's strength goes, the new one's comes.
         e.Strength = static_cast<int16_t>(e.Strength - kCatalogue[e.WeaponNumber].WeaponStrength +
                                           kCatalogue[w].WeaponStrength);
         e.WeaponNumber = static_cast<int16_t>(w);
         e.WeaponName = PadText(kCatalogue[w].Weapon, 20);
         e.GoldOnHand = static_cast<int32_t>(e.GoldOnHand - kCatalogue[w].ShopPrice);
       };
       return true;
     }},
    {"DuringTheLeavingCredits", nullptr, [](Progress& p) { return EnterAndDeposit(p) && IntoTheLeavingCredits(p); }},
    {"AtTheFightMenuAfterSomeRounds", WeakButHardToKill,
     [](Progress& p) {
       if (!StartFight(p)) return false;
       for (int round = 0; round < 4; ++round) {
         bool beaten = false;
         if (!FightRound(p, beaten) || beaten || !p.Caller.Expect("Fight!!")) return false;
       }
       if (!p.Caller.Expect(kFightMenuEnd)) return false;
       auto shown = NumberAfter(p.Caller.process->Received(), "Your hit points:");
       if (!shown) return false;
       p.Expected.HitPoints = static_cast<int16_t>(*shown);
       return true;
     }},
    {"AtTheVictoryBeforeTheRewards", StrongAndUntouchable,
     [](Progress& p) {
       return BeatTam(p) && p.Caller.Answer(kContinue, " ") && p.Caller.Expect("experience!") &&
              p.Caller.Answer(kContinue, " ") && p.Caller.Expect("gold!") && p.Caller.Expect(kContinue);
     }},
    {"WhileLooting", StrongAndUntouchable, BeatTamAndTakeTheRewards},
    {"AtTheDefeat", Defenceless, LoseToTam},
    {"DuringTheCreditsAfterADefeat", Defenceless,
     [](Progress& p) {
       if (!LoseToTam(p)) return false;
       p.Caller.process->Send(" ");
       if (!p.Caller.Expect("Pausing for five seconds") || !p.Caller.Expect(". ")) return false;
       p.RegisterWritten = true;
       return true;
     }},
};

enum class Fault { LineDrops, TermThenKill };

void PrintTo(Fault fault, std::ostream* os) { *os << (fault == Fault::LineDrops ? "LineDrops" : "TermThenKill"); }

void Strike(PtyProcess& door, Fault fault) {
  if (fault == Fault::LineDrops) {
    door.HangUp();
    EXPECT_EQ(door.WaitExit(), std::optional<int>(0));
    return;
  }
  door.Signal(SIGTERM);
  std::this_thread::sleep_for(milliseconds(250));
  door.Signal(SIGKILL);
  door.WaitExit();
}

using FaultCase = std::tuple<size_t, Fault>;

class FaultDuringVisit : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultDuringVisit, TheRecordIsWrittenBackWholeWithTheChangesSoFar) {
  const FaultPoint& point = kPoints[std::get<0>(GetParam())];
  ShopWorld world(point.Shape);
  CallerSession caller(world.fixture);
  Progress progress(caller, world.before);
  ASSERT_TRUE(point.Reach(progress)) << "the visit did not reach the point";
  Strike(*caller.process, std::get<1>(GetParam()));

  PlayerRecord expected = progress.Expected;
  if (progress.Complete) progress.Complete(expected, world.fixture.ReadPlayer(ShopWorld::CallerRecord));
  world.ExpectPlayerFile(expected);
  // The record is written before anything is flushed to the disk; the drop
  // file's flush can take longer than a host's grace under heavy disk load.
  if (std::get<1>(GetParam()) == Fault::TermThenKill)
    world.ExpectDropFileOldOrRewritten();
  else
    world.ExpectDropFileRewritten();
  EXPECT_EQ(world.LastLogMessage(), "Carrier Lost!!, Terminating...");
  EXPECT_EQ(world.fixture.ReadFile(world.fixture.DoorDir + "/PAWN.AMT"), "1\r\n");
  // Bob's entry is written when he enters; the date once his record changed,
  // or on a regular way out.
  bool counts = progress.RegisterWritten || EncodePlayerRecord(expected) != EncodePlayerRecord(world.before);
  EXPECT_EQ(world.RegisterRecord(1), PadText("Bob Caller", 50) + (counts ? TodayStamp() : "      "));
}

std::string CaseName(const ::testing::TestParamInfo<FaultCase>& info) {
  return std::string(kPoints[std::get<0>(info.param)].Name) +
         (std::get<1>(info.param) == Fault::LineDrops ? "_LineDrops" : "_TermThenKill");
}

INSTANTIATE_TEST_SUITE_P(EveryPoint, FaultDuringVisit,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kPoints)),
                                            ::testing::Values(Fault::LineDrops, Fault::TermThenKill)),
                         CaseName);

// The caller's side stops reading: the door's output backs up until its
// writes wait, and the host's signal must still get the visit to disk.
TEST(FaultOnAStalledLine, TermThenKillWhileOutputWaitsStillSavesTheVisit) {
  ShopWorld world;
  CallerSession caller(world.fixture);
  Progress progress(caller, world.before);
  ASSERT_TRUE(EnterAndDeposit(progress));
  // Every key that names no choice redraws the menu; nobody reads it.
  for (int i = 0; i < 150; ++i) {
    caller.process->Send("x");
    std::this_thread::sleep_for(milliseconds(20));
  }
  // The master side holds at most 4 KB; the rest waits in the line.
  ASSERT_GE(caller.process->Unread(), 4000u) << "the output did not back up";
  Strike(*caller.process, Fault::TermThenKill);
  world.ExpectPlayerFile(progress.Expected);
  world.ExpectDropFileOldOrRewritten();
}

// Once a day means once: whatever way a visit that changed Bob's record
// ended, his next start today is turned away and keeps what he got; a visit
// that changed nothing lets him in again.
const char kTurnedAway[] = "there's nothing at the end of it";
const char kLetIn[] = "You follow a dirt path outside of town";

// Bob starts again the same day: true when turned away, false when let in.
// Either way he then leaves, and the door exits 0. `remote`: over a line
// that answers the terminal probe, not in local mode.
std::optional<bool> StartsAgainTurnedAway(ShopWorld& world, bool remote = true) {
  CallerSession again(world.fixture, 1, remote);
  int which = ExpectEither(again, kTurnedAway, kLetIn);
  if (which < 0) return std::nullopt;
  if (which == 0) {
    if (!again.Answer(kContinue, " ") || again.WaitExit() != std::optional<int>(0)) return std::nullopt;
  } else if (!again.EnterShop() || !again.LeaveShop()) {
    return std::nullopt;
  }
  return which == 0;
}

void ExpectDatedToday(const ShopWorld& world) {
  EXPECT_EQ(world.RegisterRecord(1), PadText("Bob Caller", 50) + TodayStamp());
}

// What the sysop's register list says of Bob.
std::string RegisterListLineOfBob(const ShopWorld& world) {
  ShellResult listed = RunShell("'" + AdminBinary() + "' register list '" + world.fixture.DoorDir + "'");
  const std::string& out = listed.Out;
  EXPECT_EQ(listed.Exit, 0) << out;
  size_t at = out.find("Bob Caller");
  return at == std::string::npos ? out : out.substr(at, out.find('\n', at) - at);
}

TEST(OnceADay, AFightWonAndTheLineDroppedAtTheLootScreen) {
  ShopWorld world(StrongAndUntouchable);
  {
    CallerSession caller(world.fixture);
    Progress p(caller, world.before);
    ASSERT_TRUE(BeatTamAndTakeTheRewards(p));
    Strike(*caller.process, Fault::LineDrops);
    world.ExpectPlayerFile(p.Expected);
    ExpectDatedToday(world);
    EXPECT_NE(RegisterListLineOfBob(world).find("today: turned away until tomorrow"), std::string::npos)
        << RegisterListLineOfBob(world);
    ASSERT_GT(p.Expected.GoldOnHand, world.before.GoldOnHand);
    world.before = p.Expected;
  }
  EXPECT_EQ(StartsAgainTurnedAway(world), std::optional<bool>(true));
  world.ExpectPlayerFile(world.before);  // the gold won is kept, and no more
}

TEST(OnceADay, ATipAndTheLineDropped) {
  ShopWorld world;
  {
    CallerSession caller(world.fixture);
    Progress p(caller, world.before);
    ASSERT_TRUE(EnterShop(p) && TellTip(p));
    Strike(*caller.process, Fault::LineDrops);
    world.before = p.Expected;
  }
  EXPECT_EQ(StartsAgainTurnedAway(world), std::optional<bool>(true));
  world.ExpectPlayerFile(world.before);
}

// Caught by surprise, felled by the blow, and the line dropped at its
// prompt: the defeat is on the record, and the day's visit is spent.
TEST(OnceADay, AHangUpAtTheFatalBlowsPromptKeepsTheDefeat) {
  ShopWorld world([](PlayerRecord& bob) {
    bob.Level = 11;
    bob.HitPoints = 4;
    bob.GoldOnHand = 700;
    bob.Defence = 0;  // Tam lands, for 32767
  });
  {
    CallerSession caller(world.fixture);
    ASSERT_TRUE(caller.EnterShop());
    caller.process->Send("a");
    ASSERT_TRUE(caller.Answer("Are you sure?", "y") && caller.Answer("catch you by surprise!", " ") &&
                caller.Expect("Tam hits you for") && caller.Expect(kContinue));
    Strike(*caller.process, Fault::LineDrops);
  }
  PlayerRecord defeated = world.before;
  defeated.HitPoints = static_cast<int16_t>(4 - 32767);
  defeated.GoldOnHand = 0;
  defeated.Experience = ExperienceAfterDefeat(world.before.Experience);
  defeated.DefeatCode = Fight::DefeatCode;
  world.ExpectPlayerFile(defeated);
  ExpectDatedToday(world);
  world.before = defeated;
  EXPECT_EQ(StartsAgainTurnedAway(world), std::optional<bool>(true));
  world.ExpectPlayerFile(defeated);
}

// Begun and run from at once, nothing changed: still the day's visit.
TEST(OnceADay, AFightEscapedByHangingUpAtItsMenu) {
  ShopWorld world;
  {
    CallerSession caller(world.fixture);
    Progress p(caller, world.before);
    ASSERT_TRUE(StartFight(p) && caller.Expect(kFightMenuEnd));
    Strike(*caller.process, Fault::LineDrops);
  }
  world.ExpectPlayerFile(world.before);
  ExpectDatedToday(world);
  EXPECT_EQ(StartsAgainTurnedAway(world), std::optional<bool>(true));
}

// Dropped at the menu with nothing bought, sold, moved or fought: let in
// again, and the entry's blank date is as it was.
TEST(OnceADay, TheLineDroppedBeforeAnyChange) {
  ShopWorld world;
  {
    CallerSession caller(world.fixture);
    ASSERT_TRUE(caller.EnterShop());
    Strike(*caller.process, Fault::LineDrops);
  }
  EXPECT_EQ(world.RegisterRecord(1), PadText("Bob Caller", 50) + "      ");
  EXPECT_EQ(StartsAgainTurnedAway(world), std::optional<bool>(false));
  ExpectDatedToday(world);
}

// The sysop's F3 on the node's own keyboard right after a purchase.
TEST(OnceADay, TheSysopsF3AfterAPurchase) {
  ShopWorld world(Rich);
  world.UseLocalMode();
  {
    CallerSession sysop(world.fixture, 1, false);
    ASSERT_TRUE(sysop.EnterShop());
    sysop.process->Send("b");
    ASSERT_TRUE(sysop.Answer("Which item would you like to buy?", "1") && sysop.Answer("Buy it?", "y") &&
                sysop.Expect("Here you go!"));
    sysop.process->Send("\x1bOR");  // F3
    ASSERT_TRUE(sysop.Expect("Returning you to VARN"));
    EXPECT_EQ(sysop.WaitExit(), std::optional<int>(0));
  }
  PlayerRecord bought = world.fixture.ReadPlayer(ShopWorld::CallerRecord);
  EXPECT_LT(bought.GoldOnHand, world.before.GoldOnHand);
  ExpectDatedToday(world);
  world.before = bought;
  EXPECT_EQ(StartsAgainTurnedAway(world, false), std::optional<bool>(true));
  world.ExpectPlayerFile(bought);
}

}  // namespace
