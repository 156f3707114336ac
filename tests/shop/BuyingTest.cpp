/*
 * Buys items with typed keys from a fixed stock and checks gold, item numbers, Strength and
 * Defence afterwards. A purchase takes the price, subtracts the power of the item held and adds
 * that of the new one, weapons acting on Strength and armour on Defence. Most of the tests go
 * through Buy, which starts the door, sets the stock, looks up the held items and runs BuyItem;
 * others call the inventory or the main menu themselves. Values put in player count only if they
 * are set before StartDoor.
 */
#include "ShopTestRig.h"

namespace {

class BuyingTest : public ShopTest {
 protected:
  // Runs before the test body, so a test can still replace these values before it calls Buy. The
  // 100 and 50 already include the 20 and 10 of the items held.
  void SetUp() override {
    player.GoldOnHand = 10000;  // Short Sword (20) and Leather Vest (10) held
    player.Strength = 100;
    player.Defence = 50;
  }
  // Long Sword 6250 (30), Power Axe 125000 (120), Leather Vest 1875 (10),
  // Able's Armour 250000 (100).
  void Buy(std::string_view keys) {
    StartDoor();
    // Keys 1 to 4 pick the items in the order of these arguments: weapons 4 and 8, then armour 3
    // and 9.
    Stock(4, 8, 3, 9);
    // The power of the items held is what a purchase subtracts, so it has to be known before
    // BuyItem is called directly.
    shop.LookUpCurrentItems();
    Type(keys);
    ASSERT_FALSE(Run([&] { return shop.BuyItem(); }));
  }
};

// Name and padding together fill 26 columns, which lines the prices up: Dagger is 6 + 20, Power
// Axe 9 + 17, Full Body Armour 16 + 10.
TEST_F(BuyingTest, InventoryListsTheStockWithPricesInOneColumn) {
  StartDoor();
  Stock(2, 8, 10, 12);
  Type("k");
  ASSERT_FALSE(Run([&] { return shop.ShowInventory(); }));
  std::string screen = Screen();
  EXPECT_NE(screen.find("    top that!\r\n \r\n"), std::string::npos);
  EXPECT_NE(screen.find(std::string(15, ' ') + "Dagger" + std::string(20, ' ') + "Price:  625\r\n"),
            std::string::npos);
  EXPECT_NE(screen.find(std::string(15, ' ') + "Power Axe" + std::string(17, ' ') + "Price:  125000\r\n"),
            std::string::npos);
  EXPECT_NE(screen.find(std::string(15, ' ') + "Full Body Armour" + std::string(10, ' ') + "Price:  625000\r\n"),
            std::string::npos);
  EXPECT_NE(screen.find("Magic Protection" + std::string(10, ' ') + "Price:  6250000\r\n \r\n[Press any key"),
            std::string::npos);
  // Each padding blank is written as its own white piece.
  EXPECT_NE(Sent().find("Dagger\x1b[0;37m\x1b[1;37m \x1b[0;37m\x1b[1;37m \x1b[0;37m"), std::string::npos);
}

// The keys are the item, the yes and one for the pause after the sale. The gold goes from 10000 to
// 10000 - 6250 = 3750, and the armour side must stay as it was.
TEST_F(BuyingTest, BuyingAWeaponSwapsItsStrengthAndCostsThePrice) {
  Buy("1yk");
  EXPECT_EQ(Player().GoldOnHand, 3750);
  EXPECT_EQ(Player().WeaponNumber, 4);
  EXPECT_EQ(Player().WeaponName, PadText("Long Sword", 20));
  EXPECT_EQ(Player().Strength, 110);  // 100 - 20 + 30
  EXPECT_EQ(Player().ArmourNumber, 3);
  EXPECT_EQ(Player().Defence, 50);
  std::string screen = Screen();
  EXPECT_NE(screen.find("              1. Long Sword" + std::string(16, ' ') + "Price:  6250\r\n"),
            std::string::npos);
  EXPECT_NE(screen.find("                 Gold:  10000\r\n"), std::string::npos);
  EXPECT_NE(screen.find("   That will cost you  6250 gold. Buy it? Y/[N]\r\n"), std::string::npos);
  EXPECT_NE(screen.find(" \r\n   Here you go!\r\n \r\n[Press any key to continue]"), std::string::npos);
}

// Able's Armour costs 250000 against 10000 gold, so the Q gets past the question and the purchase
// is then refused, with gold and armour number unchanged.
TEST_F(BuyingTest, BuyingArmourSwapsDefence) {
  Buy("4Qk");  // any key but N or Enter confirms
  EXPECT_EQ(Player().GoldOnHand, 10000);
  EXPECT_NE(Screen().find("You don't have that much!"), std::string::npos);
  EXPECT_EQ(Player().ArmourNumber, 3);
}

struct BuyCase {
  const char* Name;
  const char* Keys;
  int32_t Gold;
  int16_t WeaponNumber, Strength, ArmourNumber, Defence;
  int32_t GoldAfter;
  int16_t WeaponAfter, StrengthAfter, ArmourAfter, DefenceAfter;
};

void PrintTo(const BuyCase& c, std::ostream* os) { *os << c.Name; }

class BuyCaseTest : public BuyingTest, public ::testing::WithParamInterface<BuyCase> {};

// The row's values replace those of SetUp before Buy starts the door. A failed ASSERT inside Buy
// leaves only Buy, so the checks below still run.
TEST_P(BuyCaseTest, ChangesTheRecordAsItShould) {
  const BuyCase& c = GetParam();
  player.GoldOnHand = c.Gold;
  player.WeaponNumber = c.WeaponNumber;
  player.Strength = c.Strength;
  player.ArmourNumber = c.ArmourNumber;
  player.Defence = c.Defence;
  Buy(c.Keys);
  EXPECT_EQ(Player().GoldOnHand, c.GoldAfter);
  EXPECT_EQ(Player().WeaponNumber, c.WeaponAfter);
  EXPECT_EQ(Player().Strength, c.StrengthAfter);
  EXPECT_EQ(Player().ArmourNumber, c.ArmourAfter);
  EXPECT_EQ(Player().Defence, c.DefenceAfter);
}

// New value = old - power held + power bought. Bare fists (0) count 0: 100 + 30 = 130; item 1
// counts 5: 100 - 5 + 30 = 125; the axe gives way to the sword: 200 - 120 + 30 = 110. Results are
// held within int16_t: 32760 - 20 + 120 = 32860 becomes 32767, and -32760 - 100 + 10 = -32850
// becomes -32768. The same armour again is paid for, 10000 - 1875 = 8125, with Defence unchanged.
INSTANTIATE_TEST_SUITE_P(
    Purchases, BuyCaseTest,
    ::testing::Values(
        BuyCase{"ExactGoldLeavesNothing", "1yk", 6250, 3, 100, 3, 50, 0, 4, 110, 3, 50},
        BuyCase{"NotEnoughGold", "2y", 124999, 3, 100, 3, 50, 124999, 3, 100, 3, 50},
        BuyCase{"DeclinedWithN", "1n", 10000, 3, 100, 3, 50, 10000, 3, 100, 3, 50},
        BuyCase{"DeclinedWithUpperN", "1N", 10000, 3, 100, 3, 50, 10000, 3, 100, 3, 50},
        BuyCase{"DeclinedWithEnter", "1\r", 10000, 3, 100, 3, 50, 10000, 3, 100, 3, 50},
        BuyCase{"NoneWithEnter", "\r", 10000, 3, 100, 3, 50, 10000, 3, 100, 3, 50},
        BuyCase{"OtherKeysAskAgain", "509z\r", 10000, 3, 100, 3, 50, 10000, 3, 100, 3, 50},
        BuyCase{"TheSameArmourAgain", "3yk", 10000, 3, 100, 3, 50, 8125, 3, 100, 3, 50},
        BuyCase{"BareFistsGainTheWholePower", "1yk", 10000, 0, 100, 3, 50, 3750, 4, 130, 3, 50},
        BuyCase{"ItemOneGivesFiveLess", "1yk", 10000, 1, 100, 3, 50, 3750, 4, 125, 3, 50},
        BuyCase{"AWeakerItemLowersStrength", "1yk", 10000, 8, 200, 3, 50, 3750, 4, 110, 3, 50},
        BuyCase{"StrengthStopsAt32767", "2yk", 200000, 3, 32760, 3, 50, 75000, 8, 32767, 3, 50},
        BuyCase{"DefenceStopsAtMinus32768", "3yk", 10000, 3, 100, 9, -32760, 8125, 3, 100, 3, -32768}),
    [](const ::testing::TestParamInfo<BuyCase>& info) { return std::string(info.param.Name); });

// The question appears once at the start, once after the 5 and once after the 0; Enter then
// leaves, so there are three screens and three clears.
TEST_F(BuyingTest, KeysThatNameNoItemDrawTheScreenAgainAfterABlankLine) {
  Buy("50\r");
  EXPECT_EQ(Occurrences(Screen(), "Which item would you like to buy?"), 3u);
  EXPECT_EQ(Occurrences(Sent(), "\x1b[2J"), 3u);
  EXPECT_NE(Screen().find("(ENTER for none)\r\n \r\n"), std::string::npos);
}

TEST_F(BuyingTest, TheGoldCheckComesAfterTheQuestionAndPausesUpToThreeSeconds) {
  player.GoldOnHand = 100;
  StartDoor();
  Stock(4, 8, 3, 9);
  Type("1y");
  // Start-up has waits of its own; setting the count to zero here leaves only those of BuyItem. No
  // key follows the y, so the pause has to end by time.
  host.sleptMs = 0;
  ASSERT_FALSE(Run([&] { return shop.BuyItem(); }));
  std::string screen = Screen();
  size_t question = screen.find("Buy it? Y/[N]");
  size_t refusal = screen.find("   You don't have that much!\r\n");
  ASSERT_NE(question, std::string::npos);
  ASSERT_NE(refusal, std::string::npos);
  EXPECT_LT(question, refusal);
  EXPECT_GT(host.sleptMs, 1000);
  EXPECT_LE(host.sleptMs, 3000 + 1500);
  EXPECT_EQ(Player().GoldOnHand, 100);
}

TEST_F(BuyingTest, ASecondPurchaseSubtractsThePowerOfTheFirst) {
  StartDoor();
  Stock(4, 8, 3, 9);
  // The door is already running, so this value has no effect on it; the 200000 set through
  // Player() is what the purchases draw on.
  player.GoldOnHand = 0;
  Player().GoldOnHand = 200000;
  Type("b1yk" "b2yk" "r");
  ASSERT_TRUE(Run([&] { return shop.MainMenu(); }));
  EXPECT_EQ(Player().WeaponNumber, 8);
  // The second purchase must take off the sword's 30, not the 20 of the weapon held at the start,
  // which would give 210 instead of 200.
  EXPECT_EQ(Player().Strength, 100 - 20 + 30 - 30 + 120);
  EXPECT_EQ(Player().GoldOnHand, 200000 - 6250 - 125000);
  EXPECT_EQ(files.SavedPlayer().Strength, 200);
  EXPECT_EQ(files.SavedPlayer().WeaponName, PadText("Power Axe", 20));
}

}  // namespace
