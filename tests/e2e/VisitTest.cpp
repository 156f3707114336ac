// Whole visits of the built door over a pty, as a caller plays them, and
// what they leave on disk.
#include <gtest/gtest.h>
#include <signal.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "CallerSession.h"
#include "ShopWorld.h"

namespace fs = std::filesystem;

namespace {

// Origin mode off, then the scrolling region back to the whole screen. Both sequences send the
// cursor home on a VT terminal, which is why a cursor move has to follow them at the end of a
// visit.
constexpr char kTerminalReset[] = "\x1b[?6l\x1b[r";

// The resets, then the cursor back on a row (and on to the next): the last
// bytes of a visit with a terminal the probe set up.
bool EndsWithTheReset(const std::string& received) {
  // The last reset counts, so text after an earlier one cannot satisfy the check.
  size_t at = received.rfind(kTerminalReset);
  if (at == std::string::npos) return false;
  std::string rest = received.substr(at + std::string(kTerminalReset).size());
  if (rest.ends_with("\r\n")) rest.resize(rest.size() - 2);
  // What is left must be a move to column 1 of some row and nothing else. For ESC[24;1H the size
  // is 7, and the first non-digit from index 2 is the semicolon at index 4, which is 7 - 3. A
  // stray byte among the digits would stop the search earlier and fail the test.
  return rest.size() >= 5 && rest.starts_with("\x1b[") && rest.ends_with(";1H") &&
         rest.find_first_not_of("0123456789", 2) == rest.size() - 3;
}

class Visit : public ::testing::Test {
 protected:
  // Bob starts with 300,000,000 gold on hand, from which the purchase and the deposits in these
  // tests are taken.
  Visit() : world([](PlayerRecord& bob) { bob.GoldOnHand = 300000000; }) {
    DropFileSetup d;
    // The drop file counts players from 0 and the player file's records count from 1, so record 2
    // is written here as 1.
    d.PlayerNumber = ShopWorld::CallerRecord - 1;
    d.PlayerName = "bob";  // the name check ignores case
    d.Fairy = "fairy yes";
    fixture.WriteDropFile(d);
    // WriteDropFile has just changed the file, so the copy kept for comparison is taken again to
    // match it.
    world.dropFileBefore = fixture.ReadFile(world.DropFile());
  }

  // Bob's record is the second, so the first and the third are compared byte for byte with the
  // player file as it was. Record 3 starts at twice the record size, and its expected bytes run to
  // the end of the old file.
  void ExpectOtherRecordsUntouched() {
    EXPECT_EQ(world.RecordBytes(1), world.playerFileBefore.substr(0, PlayerRecord::Size));
    EXPECT_EQ(world.RecordBytes(3), world.playerFileBefore.substr(2 * PlayerRecord::Size));
  }

  std::string RegisterRecord(int n) { return world.RegisterRecord(n); }

  ShopWorld world;
  // These references are bound to parts of world, so world must stay declared above them: members
  // are initialised in the order of declaration, and the constructor body already uses fixture.
  DoorFixture& fixture = world.fixture;
  const PlayerRecord& before = world.before;
};

// Plays one visit through the menu keys and checks the sums only after the door has gone, when the
// record on disk is final. Each step waits for its prompt before it sends a key, so a failed
// ASSERT_TRUE points at the screen that did not come.
TEST_F(Visit, EveryMenuFeatureChangesTheRecordAsItShould) {
  CallerSession caller(fixture);
  ASSERT_TRUE(caller.EnterShop());

  // Looking at the stock changes nothing.
  ASSERT_TRUE(caller.Answer("", "l"));
  ASSERT_TRUE(caller.Expect("Here is my current inventory."));
  ASSERT_TRUE(caller.Answer("Press any key to continue", " "));

  // Buy the first weapon on offer.
  ASSERT_TRUE(caller.Answer("eturn to VARN", "b"));
  ASSERT_TRUE(caller.Answer("Which item would you like to buy?", "1"));
  ASSERT_TRUE(caller.Answer("Buy it?", "y"));
  ASSERT_TRUE(caller.Answer("Here you go!", " "));

  // Deposit 100, then withdraw 40.
  ASSERT_TRUE(caller.Answer("eturn to VARN", "g"));
  // The prompt is matched without its first letter, because the caller gets the key letter in
  // other colours and the escape bytes would split the word.
  ASSERT_TRUE(caller.Answer("eturn", "d"));
  // An amount is a typed line, unlike the single keys of the menus. The && keeps it from being
  // typed if the question never appears.
  ASSERT_TRUE(caller.Expect("How much to deposit?") && caller.TypeLine("100"));
  ASSERT_TRUE(caller.Answer("Gold in Bank:", "w"));
  ASSERT_TRUE(caller.Expect("How much to withdraw?") && caller.TypeLine("40"));
  ASSERT_TRUE(caller.Answer("Gold in Bank:", "r"));

  // Sell the armour.
  ASSERT_TRUE(caller.Answer("eturn to VARN", "s"));
  ASSERT_TRUE(caller.Answer("evermind", "a"));
  ASSERT_TRUE(caller.Answer("Agreed?", "y"));
  ASSERT_TRUE(caller.Answer("Fantastic!", " "));

  // A tip, twice: charm only once.
  ASSERT_TRUE(caller.Answer("eturn to VARN", "t"));
  ASSERT_TRUE(caller.Answer("Press any key to continue", " "));
  ASSERT_TRUE(caller.Answer("Thanks I will try it out.", " "));
  ASSERT_TRUE(caller.Answer("eturn to VARN", "T"));
  ASSERT_TRUE(caller.Answer("You've already talked to Tem today!", " "));

  // The statistics screen shows the changed record.
  ASSERT_TRUE(caller.Answer("eturn to VARN", "v"));
  ASSERT_TRUE(caller.Expect("Player Statistics for"));
  ASSERT_TRUE(caller.Answer("Buck Nekkid", " "));
  ASSERT_TRUE(caller.Expect("eturn to VARN"));
  ASSERT_TRUE(caller.LeaveShop());

  // Taken after LeaveShop, so it also holds the set-up bytes from the start of the visit, which
  // the last check looks for.
  std::string received = caller.process->Received();
  // Which weapon was bought shows on the buying screen; find it in the record.
  PlayerRecord after = fixture.ReadPlayer(ShopWorld::CallerRecord);
  // The offer is not known beforehand, so the expected name, strength and price are looked up from
  // the weapon number that was saved.
  int w = after.WeaponNumber;
  // These two bounds must be ASSERTs: the number indexes kCatalogue just below.
  ASSERT_GE(w, 2);
  ASSERT_LE(w, 15);
  EXPECT_EQ(after.WeaponName, PadText(kCatalogue[w].Weapon, 20));
  // The old weapon's 20 points go and the new weapon's strength comes in their place.
  EXPECT_EQ(after.Strength, before.Strength - 20 + kCatalogue[w].WeaponStrength);
  EXPECT_EQ(after.ArmourNumber, 0);
  EXPECT_EQ(after.ArmourName, PadText("Buck Nekkid", 20));
  EXPECT_EQ(after.Defence, before.Defence - 10);
  // 100 deposited less 40 withdrawn leaves 60 more in the bank.
  EXPECT_EQ(after.GoldInBank, before.GoldInBank + 60);
  // The weapon's price and the net 60 in the bank go out, and 1500 comes in for the armour. From
  // 300,000,000 that leaves 300,001,440 less the price.
  EXPECT_EQ(after.GoldOnHand,
            static_cast<int32_t>(before.GoldOnHand - kCatalogue[w].ShopPrice - 60 + 1500));
  // Two talks were held; a second payment would show here as 4.
  EXPECT_EQ(after.Charm, before.Charm + 2);
  EXPECT_EQ(after.Experience, before.Experience);
  EXPECT_EQ(after.HitPoints, before.HitPoints);
  // Carried bytes come back untouched.
  for (size_t off : {74, 76, 103, 123, 125, 129, 155, 162, 164, 200, 216, 223, 231, 235})
    EXPECT_EQ(after.Raw[off], before.Raw[off]) << "offset " << off;
  ExpectOtherRecordsUntouched();
  world.ExpectDropFileRewritten();

  EXPECT_EQ(fixture.ReadFile(fixture.DoorDir + "/PAWN.AMT"), "1\r\n");
  // A register record is the name padded to 50 characters followed by a 6-character date stamp, 56
  // bytes in all.
  EXPECT_EQ(RegisterRecord(1), PadText("Bob Caller", 50) + TodayStamp());
  EXPECT_NE(received.find("\x1b[1;24r\x1b[?6h"), std::string::npos) << "ANSI set-up after the probe";
}

TEST_F(Visit, ASecondVisitTheSameDayIsTurnedAway) {
  {
    // The inner scope ends the first session before the second one starts on the same node.
    CallerSession caller(fixture);
    ASSERT_TRUE(caller.EnterShop());
    ASSERT_TRUE(caller.LeaveShop());
  }
  PlayerRecord afterFirst = fixture.ReadPlayer(ShopWorld::CallerRecord);
  CallerSession caller(fixture);
  ASSERT_TRUE(caller.Answer("there's nothing at the end of it", " "));
  ASSERT_TRUE(caller.Expect("Pausing for five seconds"));
  EXPECT_EQ(caller.WaitExit(), std::optional<int>(0));
  // Being turned away adds no record: the count stays at 1.
  EXPECT_EQ(fixture.ReadFile(fixture.DoorDir + "/PAWN.AMT"), "1\r\n");
  EXPECT_EQ(RegisterRecord(1), PadText("Bob Caller", 50) + TodayStamp());
  EXPECT_EQ(fixture.ReadPlayer(ShopWorld::CallerRecord).GoldOnHand, afterFirst.GoldOnHand);
}

TEST_F(Visit, YesterdaysCallerIsLetIn) {
  fixture.WriteFile(fixture.DoorDir + "/PAWN.AMT", "1\r\n");
  // The count and the record are seeded together, since PAWN.AMT says how many records PAWN.DAT
  // holds. The stamp is an old one, so Bob is let in, and his record must then be restamped in
  // place: the count is still 1 afterwards.
  fixture.WriteFile(fixture.DoorDir + "/PAWN.DAT", PadText("Bob Caller", 50) + "010199");
  CallerSession caller(fixture);
  ASSERT_TRUE(caller.EnterShop());
  ASSERT_TRUE(caller.LeaveShop());
  EXPECT_EQ(fixture.ReadFile(fixture.DoorDir + "/PAWN.AMT"), "1\r\n");
  EXPECT_EQ(RegisterRecord(1), PadText("Bob Caller", 50) + TodayStamp());
}

TEST_F(Visit, APlainTextCallerGetsNoColourSequences) {
  DropFileSetup d;
  d.PlayerNumber = 1;
  d.PlayerName = "Bob";
  d.AnsiLevel = 2;
  fixture.WriteDropFile(d);
  // The terminal answers the probe although the drop file asks for plain text, so the set-up and
  // the reset are still sent, but no colours between them.
  CallerSession caller(fixture, 1, /*answerProbe=*/true);
  ASSERT_TRUE(caller.EnterShop());
  ASSERT_TRUE(caller.Answer("", "v"));
  ASSERT_TRUE(caller.Answer("Player Statistics for", " "));
  ASSERT_TRUE(caller.Expect("eturn to VARN"));
  ASSERT_TRUE(caller.LeaveShop());
  std::string received = caller.process->Received();
  // Between the probe's set-up and its reset at the end, no escape byte at all.
  size_t setup = received.find("\x1b[?6h");
  // Without this check a missing set-up would make setup + 5 wrap round and search from the wrong
  // place.
  ASSERT_NE(setup, std::string::npos);
  // Skips the 5 bytes of the set-up. The next escape byte must then be the start of the last
  // reset. If both searches found nothing they would also be equal, which the next check rules
  // out.
  EXPECT_EQ(received.find('\x1b', setup + 5), received.rfind(kTerminalReset));
  EXPECT_TRUE(EndsWithTheReset(received));
  EXPECT_NE(received.find('\x0c'), std::string::npos) << "plain clear screen is a form feed";
}

// The terminal that the probe set up gets its whole screen and origin mode
// back as the last bytes of the visit, however it ends.
TEST_F(Visit, TheCallersTerminalIsLeftAsFound) {
  {
    CallerSession caller(fixture);
    ASSERT_TRUE(caller.EnterShop());
    ASSERT_TRUE(caller.LeaveShop());
    std::string received = caller.process->Received();
    EXPECT_TRUE(EndsWithTheReset(received)) << ::testing::PrintToString(received.substr(received.size() - 40));
  }
  DropFileSetup d;
  d.PlayerNumber = ShopWorld::CallerRecord - 1;
  d.PlayerName = "Bob";
  d.TimeLeft = 2;
  fixture.WriteDropFile(d);
  // The first visit put Bob in today's register; without removing both files he would be turned
  // away before his time could run out.
  fs::remove(fixture.DoorDir + "/PAWN.DAT");
  fs::remove(fixture.DoorDir + "/PAWN.AMT");
  CallerSession caller(fixture);
  ASSERT_TRUE(caller.Expect("Time expired! Terminating ..."));
  EXPECT_EQ(caller.WaitExit(), std::optional<int>(0));
  std::string received = caller.process->Received();
  EXPECT_TRUE(EndsWithTheReset(received)) << ::testing::PrintToString(received.substr(received.size() - 40));
  // The first and the last reset are the same one, so it was sent just once.
  EXPECT_EQ(received.find(kTerminalReset), received.rfind(kTerminalReset));
}

TEST_F(Visit, ASilentTerminalIsTreatedAsPlainText) {
  CallerSession caller(fixture, 1, /*answerProbe=*/false);
  ASSERT_TRUE(caller.Expect("\x1b[6n"));
  ASSERT_TRUE(caller.EnterShop());
  ASSERT_TRUE(caller.LeaveShop());
  std::string received = caller.process->Received();
  // Starts after the 4 bytes of the probe itself. With no answer there was no set-up, so no reset
  // is expected either.
  EXPECT_EQ(received.find('\x1b', received.find("\x1b[6n") + 4), std::string::npos);
}

TEST_F(Visit, HangingUpAtTheMenuSavesTheVisit) {
  CallerSession caller(fixture);
  ASSERT_TRUE(caller.EnterShop());
  ASSERT_TRUE(caller.Deposit("250"));
  caller.process->HangUp();
  // A lost line is still an orderly end, with exit code 0.
  EXPECT_EQ(caller.WaitExit(), std::optional<int>(0));

  EXPECT_EQ(fixture.ReadPlayer(ShopWorld::CallerRecord).GoldInBank, before.GoldInBank + 250);
  ExpectOtherRecordsUntouched();
  world.ExpectDropFileRewritten();
  std::string log = fixture.ReadFile(fixture.DoorDir + "/BRIMOX.ERR");
  // The time runs straight into the message with no space between them.
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(\d\d:\d\d:\d\dCarrier Lost!!, Terminating\.\.\.\r\n$)")))
      << log;
  // His record changed: the visit counts though it did not pass the way out.
  EXPECT_EQ(RegisterRecord(1), PadText("Bob Caller", 50) + TodayStamp());
}

// A line-mode terminal, a paste or a slow link hands over the amount and its
// Enter in one packet: that is the whole line.
TEST_F(Visit, AnAmountAndEnterInOneWriteAreTheWholeLine) {
  CallerSession caller(fixture);
  ASSERT_TRUE(caller.EnterShop());
  ASSERT_TRUE(caller.Answer("", "g"));
  ASSERT_TRUE(caller.Answer("eturn", "d"));
  // The carriage return goes out in the same write as the digits.
  ASSERT_TRUE(caller.Answer("How much to deposit?", "500\r"));
  ASSERT_TRUE(caller.Answer("Gold in Bank:", "r"));
  ASSERT_TRUE(caller.Expect("eturn to VARN"));
  ASSERT_TRUE(caller.LeaveShop());
  PlayerRecord after = fixture.ReadPlayer(ShopWorld::CallerRecord);
  EXPECT_EQ(after.GoldInBank, before.GoldInBank + 500);
  EXPECT_EQ(after.GoldOnHand, before.GoldOnHand - 500);
}

TEST_F(Visit, TerminationFollowedByKillStillSavesTheVisit) {
  CallerSession caller(fixture);
  ASSERT_TRUE(caller.EnterShop());
  ASSERT_TRUE(caller.Answer("", "g"));
  ASSERT_TRUE(caller.Answer("eturn", "d"));
  // The answer 1 deposits everything on hand, not one coin: the checks below expect 0 on hand and
  // the whole 300,000,000 in the bank.
  ASSERT_TRUE(caller.Expect("How much to deposit?") && caller.TypeLine("1"));
  ASSERT_TRUE(caller.Answer("Gold in Bank:", "r"));
  ASSERT_TRUE(caller.Expect("eturn to VARN"));
  caller.process->Signal(SIGTERM);
  // The door has a quarter of a second after SIGTERM to write the record before SIGKILL ends it.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  caller.process->Signal(SIGKILL);
  // The exit status is not checked, as the door may finish by itself or be killed first.
  caller.WaitExit();

  PlayerRecord after = fixture.ReadPlayer(ShopWorld::CallerRecord);
  EXPECT_EQ(after.GoldOnHand, 0);
  EXPECT_EQ(after.GoldInBank, before.GoldInBank + before.GoldOnHand);
  // The kill may come while the drop file is flushed under heavy disk load.
  world.ExpectDropFileOldOrRewritten();
}

TEST(TwoNodes, NewCallersStartingAtOnceGetTwoRegisterRecords) {
  DoorFixture fixture;
  fixture.WriteConfig(1);
  fixture.WriteConfig(2);
  fixture.WritePlayers({DoorFixture::MakePlayer("Ann", "Ann One"), DoorFixture::MakePlayer("Cy", "Cy Two")});
  DropFileSetup d1;
  d1.PlayerNumber = 0;
  d1.PlayerName = "Ann";
  fixture.WriteDropFile(d1, 1);
  DropFileSetup d2;
  d2.PlayerNumber = 1;
  d2.PlayerName = "Cy";
  fixture.WriteDropFile(d2, 2);

  // Neither constructor answers the probe, so the second door is started without first waiting on
  // the first. Both are answered by hand afterwards, and both callers are in the shop before
  // either leaves.
  CallerSession one(fixture, 1, false);
  CallerSession two(fixture, 2, false);
  ASSERT_TRUE(one.process->AnswerAnsiProbe());
  ASSERT_TRUE(two.process->AnswerAnsiProbe());
  ASSERT_TRUE(one.EnterShop());
  ASSERT_TRUE(two.EnterShop());
  ASSERT_TRUE(one.LeaveShop());
  ASSERT_TRUE(two.LeaveShop());

  EXPECT_EQ(fixture.ReadFile(fixture.DoorDir + "/PAWN.AMT"), "2\r\n");
  std::string all = fixture.ReadFile(fixture.DoorDir + "/PAWN.DAT");
  // Two records of 56 bytes. One caller overwriting the other would leave 56, and the substr calls
  // below need the full length.
  ASSERT_EQ(all.size(), 112u);
  // The names sit at offsets 0 and 56. A set is compared because either node may register first.
  std::set<std::string> names{all.substr(0, 50), all.substr(56, 50)};
  EXPECT_EQ(names, (std::set<std::string>{PadText("Ann One", 50), PadText("Cy Two", 50)}));
}

}  // namespace
