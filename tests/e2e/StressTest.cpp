// Sixteen nodes at once against one player file and one visit register.
// Each node serves three callers in a row, some returning (in the register
// with an older date) and some new, each depositing an amount of its own and
// telling Tam a tip; then its first caller comes back and is turned away.
// Afterwards every record holds exactly its own caller's changes, every
// other byte of the player file is as it was, and the register holds each
// caller once, with today's date.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "ShopWorld.h"
#include "VisitSteps.h"

namespace {

constexpr int kNodes = 16;
constexpr int kVisitsPerNode = 3;
constexpr int kCallers = kNodes * kVisitsPerNode;
constexpr int kRecords = 2 * kCallers;  // a bystander's record after each caller's
constexpr int kRegisterBystanders = 5;  // in the register, never in the shop today
const char kOldStamp[] = "010199";

struct Caller {
  int Index = 0;
  int Record() const { return 2 * Index + 1; }
  std::string PlayerName() const { return "P" + std::to_string(Index); }
  std::string CallerName() const { return "Caller number " + std::to_string(Index); }
  bool Returning() const { return Index % 2 == 0; }
  int Amount() const { return 100 + Index; }
};

Caller CallerOf(int node, int visit) { return Caller{(node - 1) + kNodes * visit}; }

class ManyNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<PlayerRecord> players;
    for (int r = 1; r <= kRecords; ++r) {
      PlayerRecord p = r % 2 == 1 ? DoorFixture::MakePlayer(Caller{(r - 1) / 2}.PlayerName(),
                                                             Caller{(r - 1) / 2}.CallerName())
                                  : DoorFixture::MakePlayer("Bystander" + std::to_string(r), "Someone else");
      for (size_t i = 0; i < PlayerRecord::Size; ++i) p.Raw[i] = static_cast<uint8_t>(i * 11 + r);
      p.Level = 12;
      players.push_back(p);
    }
    fixture.WritePlayers(players);
    playerFileBefore = fixture.ReadFile(fixture.GameDir + "/PLAYER.DAT");

    std::string reg;
    for (int b = 0; b < kRegisterBystanders; ++b)
      reg += PadText("Register bystander " + std::to_string(b), 50) + kOldStamp;
    for (int c = 0; c < kCallers; c += 2) reg += PadText(Caller{c}.CallerName(), 50) + kOldStamp;
    registerCountBefore = kRegisterBystanders + kCallers / 2;
    fixture.WriteFile(fixture.DoorDir + "/PAWN.DAT", reg);
    fixture.WriteFile(fixture.DoorDir + "/PAWN.AMT", std::to_string(registerCountBefore) + "\r\n");
    for (int node = 1; node <= kNodes; ++node) fixture.WriteConfig(node);
  }

  void HandOver(const Caller& c, int node) {
    DropFileSetup d;
    d.PlayerNumber = c.Record() - 1;
    d.PlayerName = c.PlayerName();
    fixture.WriteDropFile(d, node);
  }

  // One visit: enter, deposit, tip, leave. Gives the record it must leave.
  PlayerRecord Visit(const Caller& c, int node) {
    HandOver(c, node);
    PlayerRecord before = fixture.ReadPlayer(c.Record());
    CallerSession caller(fixture, node);
    Progress p(caller, before);
    bool done = EnterShop(p) && Deposit(p, c.Amount()) && TellTip(p) && caller.LeaveShop();
    EXPECT_TRUE(done) << "node " << node << ", caller " << c.Index;
    return p.Expected;
  }

  void TurnedAway(const Caller& c, int node) {
    HandOver(c, node);
    CallerSession caller(fixture, node);
    bool done =
        caller.Answer("there's nothing at the end of it", " ") && caller.Expect("Pausing for five seconds");
    EXPECT_TRUE(done) << "node " << node << ", caller " << c.Index << " not turned away";
    EXPECT_EQ(caller.WaitExit(), std::optional<int>(0));
  }

  DoorFixture fixture;
  std::string playerFileBefore;
  int registerCountBefore = 0;
};

TEST_F(ManyNodes, EveryRecordHoldsExactlyItsOwnCallersChanges) {
  std::vector<std::map<int, PlayerRecord>> expected(kNodes + 1);
  std::vector<std::thread> nodes;
  for (int node = 1; node <= kNodes; ++node)
    nodes.emplace_back([&, node] {
      for (int v = 0; v < kVisitsPerNode; ++v) {
        Caller c = CallerOf(node, v);
        expected[node][c.Record()] = Visit(c, node);
      }
      TurnedAway(CallerOf(node, 0), node);
    });
  for (auto& t : nodes) t.join();

  std::string after = fixture.ReadFile(fixture.GameDir + "/PLAYER.DAT");
  ASSERT_EQ(after.size(), playerFileBefore.size());
  int wrong = 0;
  for (int r = 1; r <= kRecords; ++r) {
    size_t at = static_cast<size_t>(r - 1) * PlayerRecord::Size;
    std::string got = after.substr(at, PlayerRecord::Size);
    std::string want = playerFileBefore.substr(at, PlayerRecord::Size);
    for (const auto& node : expected)
      if (auto it = node.find(r); it != node.end()) want = EncodePlayerRecord(it->second);
    if (got != want) ++wrong;
    EXPECT_EQ(got, want) << "record " << r;
  }
  EXPECT_EQ(wrong, 0) << "records corrupted or lost, of " << kRecords;
  // The changes themselves, so that an unchanged file cannot pass.
  for (int c = 0; c < kCallers; ++c) {
    size_t at = static_cast<size_t>(Caller{c}.Record() - 1) * PlayerRecord::Size;
    PlayerRecord was = DecodePlayerRecord(std::string_view(playerFileBefore).substr(at, PlayerRecord::Size));
    PlayerRecord now = fixture.ReadPlayer(Caller{c}.Record());
    EXPECT_EQ(now.GoldInBank - was.GoldInBank, Caller{c}.Amount()) << "caller " << c;
    EXPECT_EQ(now.Charm - was.Charm, 2) << "caller " << c;
  }

  std::string reg = fixture.ReadFile(fixture.DoorDir + "/PAWN.DAT");
  int newCallers = kCallers / 2;
  EXPECT_EQ(fixture.ReadFile(fixture.DoorDir + "/PAWN.AMT"),
            std::to_string(registerCountBefore + newCallers) + "\r\n");
  ASSERT_EQ(reg.size(), static_cast<size_t>(registerCountBefore + newCallers) * 56);
  std::map<std::string, std::vector<std::string>> stamps;
  for (size_t at = 0; at < reg.size(); at += 56) stamps[reg.substr(at, 50)].push_back(reg.substr(at + 50, 6));
  for (int c = 0; c < kCallers; ++c)
    EXPECT_EQ(stamps[PadText(Caller{c}.CallerName(), 50)], std::vector<std::string>{TodayStamp()}) << "caller " << c;
  for (int b = 0; b < kRegisterBystanders; ++b)
    EXPECT_EQ(stamps[PadText("Register bystander " + std::to_string(b), 50)], std::vector<std::string>{kOldStamp});
  EXPECT_EQ(reg.substr(0, 56), PadText("Register bystander 0", 50) + kOldStamp) << "the first record moved";
}

}  // namespace
