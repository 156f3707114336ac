// Hanging up never pays: at every wait of a visit, the record saved when
// the line drops there is never better for the caller than the one saved
// when the caller presses the usual key there and the line drops at the
// next wait (or, at the credits, when the visit ends as it should).
#include <filesystem>
#include <functional>
#include <vector>

#include "ShopTestRig.h"

namespace {

// Bob as the case needs him, from the sample caller.
void AsItIs(PlayerRecord&) {}
// At level 11 with 4 hit points: caught by surprise, felled by one blow.
void Weak(PlayerRecord& r) { r.Level = 11, r.HitPoints = 4, r.Defence = 100, r.GoldOnHand = 700; }
// Beats Tam with one blow and is never hit in an exchange.
void Strong(PlayerRecord& r) { r.Strength = 30000, r.Defence = 3800; }
// Hurt by an exchange, not felled.
void Sturdy(PlayerRecord& r) { r.HitPoints = 1000, r.Strength = 1100, r.Defence = 1900; }
void Rich(PlayerRecord& r) { r.GoldOnHand = 2000000000; }

struct HangUpCase {
  const char* Name;
  void (*Shape)(PlayerRecord&);
  const char* Keys;      // what reaches the wait
  const char* Shown;     // the last text on the screen at that wait
  const char* Usual;     // the key the caller presses there to go on
  std::vector<float> Fight;  // draws after the stock's
  bool AtPause = false;  // the wait is a pause of the credits: the visit just ends
};

// Both factors 1.0, every roll a hit (0.9), and then some.
const std::vector<float> kHits = {0.5f, 0.5f, 0.9f, 0.9f, 0.5f, 0.5f, 0.9f, 0.9f};
// A caught runner, then hits.
const std::vector<float> kCaught = {0.1f, 0.5f, 0.5f, 0.5f, 0.9f, 0.9f};
const std::vector<float> kEscape = {0.9f};

const HangUpCase kCases[] = {
    {"Intro", AsItIs, "", "[Press any key to continue]", "k", {}},
    {"Menu", AsItIs, "k", "(R)eturn to VARN", "\r", {}},
    {"Inventory", AsItIs, "kl", "[Press any key to continue]", "k", {}},
    {"BuyList", Rich, "kb", "ENTER for none", "\r", {}},
    {"BuyConfirm", Rich, "kb1", "Buy it? Y/[N]", "\r", {}},
    {"Bought", Rich, "kb1y", "Here you go!", "k", {}},
    {"SellMenu", AsItIs, "ks", "(N)evermind", "\r", {}},
    {"SellOffer", AsItIs, "ksw", "Agreed? Y/[N]", "\r", {}},
    {"Sold", AsItIs, "kswy", "Fantastic!", "k", {}},
    {"Bank", AsItIs, "kg", "(R)eturn", "\r", {}},
    {"BankAmount", AsItIs, "kgd", "How much to deposit?", "\r", {}},
    {"Statistics", AsItIs, "kv", "[Press any key to continue]", "k", {}},
    {"TipAdvert", AsItIs, "kt", "[Press any key to continue]", "k", {}},
    {"TipThanks", AsItIs, "ktk", "you get 2 Charm.", "k", {}},
    {"FightConfirm", Weak, "ka", "Are you sure?", "\r", kHits},
    {"Surprise", Weak, "kay", "catch you by surprise!", "k", kHits},
    {"SurpriseBlow", Weak, "kayk", "Tam hits you for  2280 damage!", "k", kHits},
    {"Defeat", Weak, "kaykk", "Goodbye, warrior.", "k", kHits},
    {"FightMenu", Sturdy, "kay", "(R)un", "\r", kHits},
    {"CallersBlow", Sturdy, "kaya", "You hit Tam for  290 damage!", "k", kHits},
    {"TamsBlow", Sturdy, "kayak", "Tam hits you for  120 damage!", "k", kHits},
    {"Caught", Sturdy, "kayr", "hits you from behind!", "k", kCaught},
    {"CaughtBlow", Sturdy, "kayrk", "Tam hits you for  120 damage!", "k", kCaught},
    {"Escape", Sturdy, "kayr", "You manage to escape!", "k", kEscape},
    {"Victory", Strong, "kayak", "You have defeated Tam!!", "k", kHits},
    {"ExperienceReward", Strong, "kayakk", "experience!", "k", kHits},
    {"GoldReward", Strong, "kayakkk", "gold!", "k", kHits},
    {"Loot", Strong, "kayakkkk", "(N)one", "\r", kHits},
    {"Looted", Strong, "kayakkkk1", "Feels nice,", "k", kHits},
    {"Parting", Strong, "kayakkkk1k", "for the next customer to find.", "k", kHits},
    {"Credits", AsItIs, "kr", "Pausing for five seconds", "", {}, true},
};

void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.Name; }

struct Saved {
  PlayerRecord Record;
  bool Dated = false;  // today's date in the caller's register entry
  std::string Screen;
};

class HangUpTest : public ::testing::TestWithParam<HangUpCase> {
 protected:
  HangUpTest() : savedCwd_(std::filesystem::current_path()) {}
  ~HangUpTest() override { std::filesystem::current_path(savedCwd_); }

  // One visit from a fresh node: the keys, then the line drops at the next
  // wait, unless `drop` is false.
  Saved Visit(const std::string& keys, bool drop) {
    const HangUpCase& c = GetParam();
    ShopFiles files;
    PlayerRecord bob = SamplePlayer();
    c.Shape(bob);
    files.Write(bob, "Bob");
    FakePlatform host;
    host.clock.Set(2024, 3, 5, 10, 0, 0);
    Door door{host};
    door.Prepare({.CommandLine = "/CP" + files.DoorDir + " /N1", .LockBoundMs = 5});
    host.line.available = "\x1b[1;1R";
    for (char k : keys) host.line.Type(std::string(1, k));
    auto dropWhenTyped = [](FakePlatform& p) {
      if (p.line.script.empty() && p.line.available.empty()) p.line.DropCarrier();
    };
    if (drop && c.AtPause) host.onSleep = dropWhenTyped;
    else if (drop) host.onWait = dropWhenTyped;
    std::deque<float> draws{0.1f, 0.3f, 0.5f, 0.7f};
    draws.insert(draws.end(), c.Fight.begin(), c.Fight.end());
    Shop shop{door, std::make_unique<ScriptedRandom>(draws)};
    std::optional<ExitReport> exit = door.RunVisit([&] { return shop.Run(); });
    EXPECT_TRUE(exit && exit->Flag == 1);
    std::string dat = files.ReadFile(files.DoorDir + "/PAWN.DAT");
    return {files.SavedPlayer(), dat.size() >= 56 && dat.substr(50, 6) == "030524", WithoutSequences(host.line.sent)};
  }

 private:
  std::filesystem::path savedCwd_;
};

// How a hang-up's record compares with going on's: what the caller won by
// it and what it cost, field by field.
struct Comparison {
  std::vector<std::string> Won, Lost;
};

Comparison Compare(const Saved& dropped, const Saved& went) {
  Comparison c;
  auto compare = [&](const char* field, int64_t a, int64_t b) {
    if (a != b) (a > b ? c.Won : c.Lost).push_back(std::string(field) + " " + std::to_string(a) + " for " + std::to_string(b));
  };
  const PlayerRecord& d = dropped.Record;
  const PlayerRecord& w = went.Record;
  compare("gold", int64_t{d.GoldOnHand} + d.GoldInBank, int64_t{w.GoldOnHand} + w.GoldInBank);
  compare("experience", d.Experience, w.Experience);
  compare("hit points", d.HitPoints, w.HitPoints);
  compare("strength", d.Strength, w.Strength);
  compare("defence", d.Defence, w.Defence);
  compare("charm", d.Charm, w.Charm);
  compare("gems", d.Gems, w.Gems);
  compare("undefeated", d.DefeatCode != 5, w.DefeatCode != 5);
  compare("another visit today", !dropped.Dated, !went.Dated);
  return c;
}

// Better: as good in every respect and better in one. Giving up the tip's
// charm to keep the day's visit is a trade, not a gain.
TEST_P(HangUpTest, DroppingTheLineIsNeverBetterThanGoingOn) {
  const HangUpCase& c = GetParam();
  Saved dropped = Visit(c.Keys, true);
  Saved went = Visit(std::string(c.Keys) + c.Usual, !c.AtPause);
  size_t shownAt = dropped.Screen.rfind(c.Shown);
  ASSERT_NE(shownAt, std::string::npos) << dropped.Screen;
  // The drop came at that wait: no later prompt than its own followed it.
  EXPECT_LE(Occurrences(dropped.Screen.substr(shownAt), "[Press any key"), 1u) << dropped.Screen.substr(shownAt);
  Comparison compared = Compare(dropped, went);
  EXPECT_FALSE(!compared.Won.empty() && compared.Lost.empty())
      << "won by hanging up: " << ::testing::PrintToString(compared.Won);
}

INSTANTIATE_TEST_SUITE_P(EveryWait, HangUpTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HangUpCase>& info) { return info.param.Name; });

}  // namespace
