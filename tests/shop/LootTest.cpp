/*
 * Loots the shopkeeper from the first key to the caller's exit, then reads the player file back.
 * The fixture arms the caller with a Long Sword, and its Loot helper starts the door, fills the
 * four stock slots, types the keys and returns the exit report. Looting ends the visit whether or
 * not something was taken, so the results are checked in the saved record, not in the door's
 * memory.
 */
#include "ShopTestRig.h"

namespace {

class LootTest : public ShopTest {
 protected:
  std::optional<ExitReport> Loot(std::string_view keys) {
    StartDoor();
    Stock(8, 2, 3, 15);  // Power Axe, Dagger, Leather Vest, Armour of Lore
    // The lookup has to follow StartDoor, as it reads the item numbers of the loaded record; it
    // supplies the old bonus that a swap takes off.
    shop.LookUpCurrentItems();
    Type(keys);
    return Run([&] { return shop.LootShopkeeper(); });
  }
  void SetUp() override {
    player.WeaponNumber = 4;
    player.WeaponName = PadText("Long Sword", 20);
    player.Strength = 100;
  }
};

const char kParting[] =
    "    As you leave, Tam  vows to avenge your attack.  You laugh, and reply,\r\n"
    "    'I'll bet you won't even remember it tommorrow!' You leave Tam laying\r\n"
    "    on the floor, for the next customer to find.\r\n \r\n[Press any key to continue]\r\n";

TEST_F(LootTest, TakingAWeaponSwapsTheStrengthBonus) {
  // 1 takes the first weapon; the two k's answer the pause after the swap and the one after the
  // parting text.
  std::optional<ExitReport> exit = Loot("1kk");
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->Flag, 1);
  PlayerRecord saved = files.SavedPlayer();
  EXPECT_EQ(saved.Strength, 190);  // 100 - 30 + 120
  EXPECT_EQ(saved.WeaponNumber, 8);
  EXPECT_EQ(saved.WeaponName, PadText("Power Axe", 20));
  EXPECT_EQ(saved.ArmourNumber, 3);
  EXPECT_EQ(saved.Defence, 50);
  EXPECT_EQ(saved.GoldOnHand, 10000);
  EXPECT_NE(Screen().find("    You wield your newly acquired weapon. 'Feels nice,' you say to yourself.\r\n"
                          " \r\n[Press any key to continue]\r\n \r\n"
                          "    You are about to take something else,when you think you hear someone coming.\r\n" +
                          std::string(kParting)),
            std::string::npos);
}

TEST_F(LootTest, TakingArmourSwapsTheDefenceBonusOnly) {
  ASSERT_TRUE(Loot("4kk"));
  PlayerRecord saved = files.SavedPlayer();
  EXPECT_EQ(saved.Defence, 50 - 10 + 1000);
  EXPECT_EQ(saved.ArmourNumber, 15);
  EXPECT_EQ(saved.ArmourName, PadText("Armour of Lore", 20));
  EXPECT_EQ(saved.Strength, 100);
  EXPECT_EQ(saved.WeaponNumber, 4);
  EXPECT_NE(Screen().find("You put on your newly acquired armour. 'Fits great,' you say to yourself."),
            std::string::npos);
}

TEST_F(LootTest, NoneTakesNothingAndOtherKeysRedrawTheScreen) {
  // x, Enter and 5 each draw the screen again, which with the first drawing makes four; N takes
  // nothing and k answers the parting pause.
  ASSERT_TRUE(Loot("x\r5Nk"));
  std::string s = Screen();
  EXPECT_EQ(Occurrences(s, "What do you want to take?"), 4u);
  EXPECT_EQ(s.find("You wield"), std::string::npos);
  EXPECT_NE(s.find("              (N)one\r\n \r\n" + std::string(kParting)), std::string::npos);
  EXPECT_EQ(EncodePlayerRecord(files.SavedPlayer()), EncodePlayerRecord(player));
}

TEST_F(LootTest, TheLootScreenListsTheStockNumbered) {
  ASSERT_TRUE(Loot("nk"));
  // Name and padding together fill 26 columns: 9 + 17 for Power Axe, 14 + 12 for Armour of Lore.
  EXPECT_NE(Screen().find(" \r\n \r\n \r\n"
                          "    Having Tam at your mercy, you realize that you can steal something.\r\n"
                          "    What do you want to take?\r\n \r\n"
                          "              1. Power Axe" + std::string(17, ' ') + "Price:  125000\r\n"
                          "              2. Dagger" + std::string(20, ' ') + "Price:  625\r\n"
                          "              3. Leather Vest" + std::string(14, ' ') + "Price:  1875\r\n"
                          "              4. Armour of Lore" + std::string(12, ' ') + "Price:  250000000\r\n"
                          "              (N)one\r\n"),
            std::string::npos);
}

TEST_F(LootTest, StrengthStopsAtItsLimit) {
  // 32700 - 30 leaves 32670, so a new bonus above 97 would pass the 16-bit ceiling; the sum must
  // stop there and not wrap to a negative strength.
  player.Strength = 32700;
  StartDoor();
  Stock(15, 2, 3, 4);
  shop.LookUpCurrentItems();
  Type("1kk");
  ASSERT_TRUE(Run([&] { return shop.LootShopkeeper(); }));
  EXPECT_EQ(files.SavedPlayer().Strength, 32767);
}

}  // namespace
