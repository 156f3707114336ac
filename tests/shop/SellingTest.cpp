/*
 * Sells the caller's weapon or armour and checks the offer on the screen against the gold, bonus,
 * number and name left in the record. The Sell helper expects the visit to go on afterwards, so
 * most results are read from the door's live record. A test changes `player` before it calls Sell,
 * because StartDoor writes that record to the player file and loads it from there.
 */
#include "ShopTestRig.h"

namespace {

class SellingTest : public ShopTest {
 protected:
  void Sell(std::string_view keys) {
    StartDoor();
    shop.LookUpCurrentItems();
    Type(keys);
    ASSERT_FALSE(Run([&] { return shop.SellToShop(); }));
  }
};

TEST_F(SellingTest, SellingALongSword) {
  player.WeaponNumber = 4;
  player.WeaponName = PadText("Long Sword", 20);
  player.Strength = 100;
  player.GoldOnHand = 1000;
  Sell("wyk");
  EXPECT_EQ(Player().Strength, 70);
  EXPECT_EQ(Player().GoldOnHand, 6000);
  EXPECT_EQ(Player().WeaponNumber, 0);
  EXPECT_EQ(Player().WeaponName, PadText("Mighty Fists", 20));
  EXPECT_EQ(Player().ArmourNumber, 3);
  std::string screen = Screen();
  // The name is shown with its padding: ten letters and blanks, then ten spaces, make up the
  // 20-byte field.
  EXPECT_NE(screen.find("    I will give you 5000 gold for your Long Sword          \r\n \r\n"
                        "    Agreed? Y/[N]\r\n \r\n    Fantastic!\r\n \r\n[Press any key to continue]"),
            std::string::npos);
}

TEST_F(SellingTest, SellingArmourNumberZeroOffersNothingButRenamesIt) {
  player.ArmourNumber = 0;
  player.ArmourName = PadText("Rags", 20);
  player.Defence = 7;
  player.GoldOnHand = 1000;
  // Item number 0 has no worth and no bonus, so agreeing leaves gold at 1000 and defence at 7, yet
  // the name is still replaced.
  Sell("AYk");
  EXPECT_NE(Screen().find("I will give you 0 gold for your Rags"), std::string::npos);
  EXPECT_EQ(Player().ArmourName, PadText("Buck Nekkid", 20));
  EXPECT_EQ(Player().ArmourNumber, 0);
  EXPECT_EQ(Player().Defence, 7);
  EXPECT_EQ(Player().GoldOnHand, 1000);
}

TEST_F(SellingTest, AnyAnswerButYKeepsTheItem) {
  StartDoor();
  for (const char* keys : {"wnk", "w\rk", "wxk", "a5k"}) {
    SCOPED_TRACE(keys);
    PlayerRecord before = Player();
    shop.LookUpCurrentItems();
    // The four rounds share one door, so an earlier round's refusal text would satisfy the search
    // below if it were not cleared.
    ClearSent();
    Type(keys);
    ASSERT_FALSE(Run([&] { return shop.SellToShop(); }));
    EXPECT_NE(Screen().find("    Okay, your loss...\r\n"), std::string::npos);
    EXPECT_EQ(Player().WeaponNumber, before.WeaponNumber);
    EXPECT_EQ(Player().ArmourNumber, before.ArmourNumber);
    EXPECT_EQ(Player().GoldOnHand, before.GoldOnHand);
    EXPECT_EQ(Player().Strength, before.Strength);
  }
}

TEST_F(SellingTest, NevermindAndEnterReturnAtOnceAndOtherKeysAskAgain) {
  Sell("xq\r");
  // One clear for the first screen and one each after x and q. The raw bytes are counted, as
  // Screen drops these sequences.
  EXPECT_EQ(Occurrences(Sent(), "\x1b[2J"), 3u);
  EXPECT_EQ(Screen().find("I will give you"), std::string::npos);
  EXPECT_EQ(Player().WeaponNumber, 3);
}

TEST_F(SellingTest, TheSecondSaleOfAVisitIsWorthNothing) {
  StartDoor();
  // Each swyk is one sale from the menu: feature, weapon, agreement, pause. The first leaves
  // weapon number 0, so the second offers 0 gold and takes off no further strength.
  Type("swyk" "swyk" "r");
  ASSERT_TRUE(Run([&] { return shop.MainMenu(); }));
  EXPECT_NE(Screen().find("I will give you 1500 gold for your Short Sword"), std::string::npos);
  EXPECT_NE(Screen().find("I will give you 0 gold for your Mighty Fists"), std::string::npos);
  EXPECT_EQ(Player().GoldOnHand, 10000 + 1500);
  EXPECT_EQ(Player().Strength, 80);
  EXPECT_EQ(files.SavedPlayer().GoldOnHand, 11500);
}

TEST_F(SellingTest, GoldAndStrengthStayWithinTheirFields) {
  player.WeaponNumber = 15;
  // From -32000 a bonus above 768 would pass the 16-bit floor, and from 2147000000 a price above
  // 483647 would pass the 32-bit ceiling; both sums must stop at the limit.
  player.Strength = -32000;
  player.GoldOnHand = 2147000000;
  Sell("wyk");
  EXPECT_EQ(Player().Strength, -32768);
  EXPECT_EQ(Player().GoldOnHand, 2147483647);
}

}  // namespace
