/*
 * Runs the statistics screen through the shop test rig and compares the text shown, the bytes sent
 * and the player record. Each test prepares the player, starts the door and queues the one key
 * that the closing prompt waits for, so ShowStatistics must return without a door exit.
 */
#include "ShopTestRig.h"

namespace {

TEST_F(ShopTest, StatisticsListTheRecordAsItStands) {
  // A minus sign takes the blank kept for the sign of other numbers: ": -3" against ":  12".
  player.Gems = -3;
  StartDoor();
  Player().GoldOnHand = 777;  // as changed earlier in the visit
  PlayerRecord before = Player();
  Type("k");
  ASSERT_FALSE(Run([&] { return shop.ShowStatistics(); }));
  EXPECT_EQ(Screen(),
            " \r\n"
            "                        Player Statistics for Bob                 \r\n \r\n"
            "      Experience   :  1500\r\n"
            "      Level        :  15\r\n"
            "      Hit Points   :  35 / 40\r\n"
            "      Forest Fights:  12\r\n"
            "      Player Fights:  3\r\n"
            "      Gold on Hand :  777\r\n"
            "      Gold in Bank :  500\r\n"
            "      Weapon       :  Short Sword         \r\n"
            "      Strength     :  100\r\n"
            "      Armour       :  Leather Vest        \r\n"
            "      Defense      :  50\r\n"
            "      Charm        :  5\r\n"
            "      Gems         : -3\r\n \r\n"
            "[Press any key to continue]\r\n");
  // Comparing the encoded forms catches a change to any encoded field.
  EXPECT_EQ(EncodePlayerRecord(Player()), EncodePlayerRecord(before));
}

TEST_F(ShopTest, StatisticsShowANameInItsHostColours) {
  player.PlayerName = PadText("`$Ra`0zor", 20);
  dropName = "`$Ra`0zor";
  StartDoor();
  Type("k");
  ASSERT_FALSE(Run([&] { return shop.ShowStatistics(); }));
  // The coded name has 9 characters, so padding to 20 leaves 11 blanks after the 5 visible ones.
  EXPECT_NE(Screen().find("Player Statistics for Razor" + std::string(11, ' ') + "\r\n"), std::string::npos);
  EXPECT_NE(Sent().find("\x1b[1;33mRa\x1b[1;32mzor"), std::string::npos);
  EXPECT_EQ(Sent().find('`'), std::string::npos);
}

}  // namespace
