/*
 * Plays fights with Tam through FightShopkeeper using scripted keys and scripted random draws,
 * then checks the text sent to the screen and the player record that results. Each fight test
 * shapes the player and queues its draws before the Fight helper starts the door, stocks the shop
 * and runs the keys. Keys and draws are used up in order, so one prompt or roll more or less
 * shifts the meaning of everything after it. The victory tests build on the same helper with a
 * fixed winning sequence.
 */
#include "ShopTestRig.h"

namespace {

// Positions of texts on the screen, for checks of their order.
size_t At(const std::string& screen, std::string_view text) {
  size_t at = screen.find(text);
  // EXPECT rather than ASSERT, as gtest's fatal checks need a function returning void. A missing
  // text is reported and npos, the largest size_t, goes on into the caller's comparison.
  EXPECT_NE(at, std::string::npos) << text;
  return at;
}

class FightTest : public ShopTest {
 protected:
  // The keys begin at the "Are you sure?" question, not at the shop's menu, so a fight starts with
  // "y". The result holds an exit report when the fight ended the visit, and is empty when control
  // went back to the menu.
  std::optional<ExitReport> Fight(std::string_view keys) {
    StartDoor();
    Stock(8, 2, 3, 9);
    shop.LookUpCurrentItems();
    Type(keys);
    return Run([&] { return shop.FightShopkeeper(); });
  }
};

TEST_F(FightTest, DecliningReturnsToTheMenuWithNothingChanged) {
  StartDoor();
  for (const char* key : {"n", "\r", "x"}) {
    SCOPED_TRACE(key);
    PlayerRecord before = Player();
    // All three keys share one started door, so the text of the pass before must go, or the exact
    // comparison of the screen below would fail from the second key on.
    ClearSent();
    Type(key);
    ASSERT_FALSE(Run([&] { return shop.FightShopkeeper(); }));
    EXPECT_EQ(random->Drawn, 0);
    EXPECT_EQ(EncodePlayerRecord(Player()), EncodePlayerRecord(before));
    EXPECT_EQ(Screen(), " \r\n   Are you sure? Tam is a very strong warrior... Y/[N]\r\n");
  }
}

TEST_F(FightTest, BelowLevelTwelveTamStrikesFirstAlone) {
  player.Level = 11;
  // Tam's chance to hit scales with 1900 / Defence, here 1.9. A Defence of 1900 makes the ratio 1.
  player.Defence = 1000;
  // Both factors, Tam's roll (1.9 x 0.1: a miss), then an escape.
  Draws({0.5f, 0.5f, 0.1f, 0.9f});
  // After "y", one k answers the surprise and one Tam's miss; then r runs from the menu and the
  // last k answers the escape.
  std::optional<ExitReport> exit = Fight("ykkrk");
  ASSERT_TRUE(exit);
  std::string s = Screen();
  size_t surprise = At(s, " \r\nTam's skill allows him to catch you by surprise!\r\n \r\n[Press any key to continue]\r\n \r\n");
  size_t miss = At(s, "Tam misses you completely!\r\n \r\n[Press any key to continue]");
  size_t menu = At(s, "Fight!!");
  EXPECT_LT(surprise, miss);
  EXPECT_LT(miss, menu);
  EXPECT_EQ(s.find("You hit Tam"), std::string::npos);
  EXPECT_EQ(s.find("You miss Tam"), std::string::npos);
  EXPECT_EQ(random->Drawn, 4);
}

TEST_F(FightTest, FromLevelTwelveTheFightMenuComesFirst) {
  player.Level = 12;
  // A single draw is enough: no blow is struck before the menu, so the first number drawn decides
  // the escape.
  Draws({0.9f});
  ASSERT_TRUE(Fight("yrk"));
  std::string s = Screen();
  EXPECT_EQ(s.find("surprise"), std::string::npos);
  EXPECT_LT(At(s, "Fight!!"), At(s, "You manage to escape!"));
  EXPECT_NE(s.find("\r\n \r\nFight!!\r\n \r\nTam's hit points :  7500\r\nYour hit points:  35\r\n \r\n"
                   "       (A)ttack\r\n       (R)un\r\n \r\n"),
            std::string::npos);
}

// The line lost at the escape's last prompt: the caller was leaving anyway,
// but the door's end is the one that runs, without the shop's way out.
TEST_F(FightTest, ACarrierLostAtTheEscapesPromptSkipsTheWayOut) {
  player.Level = 12;
  Draws({0.9f});
  // The hook acts only once the typed keys are used up, so the line drops at the first prompt the
  // script leaves unanswered, here the one after the escape.
  host.onWait = [](FakePlatform& p) {
    if (p.line.script.empty()) p.line.DropCarrier();
  };
  std::optional<ExitReport> exit = Fight("yr");
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->Flag, 1);
  std::string s = Screen();
  EXPECT_NE(s.find("You manage to escape!"), std::string::npos);
  EXPECT_EQ(s.find("Pausing for five seconds"), std::string::npos);
  EXPECT_NE(files.ReadFile(files.DoorDir + "/BRIMOX.ERR").find("Carrier Lost!!, Terminating..."), std::string::npos);
}

TEST_F(FightTest, AnExchangeOfBlowsWithItsDamages) {
  player.Strength = 1100;
  player.Defence = 1900;
  // A factor is twice its draw, so 0.5 gives the caller 1.0 and 0.6 gives Tam 1.2. The two draws
  // of 0.75 are the hit rolls and 0.9 is the escape. Damage is 290 x 1.0 x 1100 / 1100 = 290 and
  // 120 x 1.2 x 1900 / 1900 = 144, leaving 7500 - 290 = 7210 and 1000 - 144 = 856.
  player.HitPoints = 1000;
  // Factor draws outside 0.7..1.3 are drawn again: 0.2 and 1.8 are skipped.
  Draws({0.1f, 0.5f, 0.9f, 0.6f, 0.75f, 0.75f, 0.9f});
  ASSERT_TRUE(Fight("yakkxrk"));
  std::string s = Screen();
  size_t hit = At(s, "You hit Tam for  290 damage!\r\n \r\n[Press any key to continue]");
  size_t back = At(s, "Tam hits you for  144 damage!\r\n \r\n[Press any key to continue]");
  size_t menu = At(s, "Tam's hit points :  7210\r\nYour hit points:  856\r\n");
  EXPECT_LT(hit, back);
  EXPECT_LT(back, menu);
  EXPECT_EQ(files.SavedPlayer().HitPoints, 856);
}

TEST_F(FightTest, MissesOnBothSides) {
  player.Strength = 550;
  player.Defence = 3800;
  // Strength 550 and Defence 3800 both give a ratio of 0.5. Even the largest float below 1 keeps
  // the product under 0.5, which still counts as a miss.
  Draws({0.5f, 0.5f, std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 0.0f), 0.9f});
  ASSERT_TRUE(Fight("yakkrk"));
  std::string s = Screen();
  EXPECT_LT(At(s, "You miss Tam completely!"), At(s, "Tam misses you completely!"));
  EXPECT_NE(s.find("Tam's hit points :  7500\r\nYour hit points:  35"), std::string::npos);
}

TEST_F(FightTest, DefeatTakesTheGoldOnHandAndATenthOfTheExperience) {
  player.Experience = 1000000;
  player.GoldOnHand = 5000;
  player.GoldInBank = 500;
  player.HitPoints = 10;
  player.Defence = 1900;
  // Both factors are 1.0, the caller misses on 0.1 and Tam hits on 0.75 for 120, so the hit points
  // go from 10 to -110 and are saved negative, not raised to 0.
  Draws({0.5f, 0.5f, 0.1f, 0.75f});
  std::optional<ExitReport> exit = Fight("yakkk");
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->Flag, 1);
  PlayerRecord saved = files.SavedPlayer();
  EXPECT_EQ(saved.GoldOnHand, 0);
  // One point less than an exact nine tenths of 1000000.
  EXPECT_EQ(saved.Experience, 899999);
  EXPECT_EQ(saved.DefeatCode, 5);
  EXPECT_EQ(saved.HitPoints, -110);
  EXPECT_EQ(saved.GoldInBank, 500);
  EXPECT_NE(Screen().find("Tam hits you for  120 damage!\r\n \r\n[Press any key to continue]\r\n \r\n"
                          "Sadly, you have been defeated...you lose all of your gold on hand,\r\n"
                          "and ten percent of your experience. Goodbye, warrior.\r\n \r\n"
                          "[Press any key to continue]"),
            std::string::npos);
  EXPECT_NE(Screen().find("Pausing for five seconds"), std::string::npos);
}

TEST_F(FightTest, AnEscapeChangesNothing) {
  // Just above the 0.2 with which the runner is caught in the next test; together the two pin the
  // limit.
  Draws({0.21f});
  ASSERT_TRUE(Fight("yrk"));
  EXPECT_NE(Screen().find("You manage to escape! You quickly leave the pawn shop, realizing\r\n"
                          "that Tam is a much better warrior. You feel lucky that you didn't die.\r\n \r\n"
                          "[Press any key to continue]"),
            std::string::npos);
  EXPECT_EQ(EncodePlayerRecord(files.SavedPlayer()), EncodePlayerRecord(player));
}

TEST_F(FightTest, ACaughtRunnerIsHitWithoutARoll) {
  player.Defence = 3800;  // Tam's blows in an exchange would all miss
  player.HitPoints = 100;
  // The first draw is the failed escape, the second Tam's factor of 1.0, the third the escape that
  // works. A hit roll would take a draw of its own and shift the rest. Damage is 120 x 1900 / 3800
  // = 60, so 100 falls to 40.
  Draws({0.2f, 0.5f, 0.9f});
  ASSERT_TRUE(Fight("yrkkrk"));
  std::string s = Screen();
  EXPECT_NE(s.find("Tam catches up to you and hits you from behind!\r\n \r\n[Press any key to continue]\r\n"
                   " \r\nTam hits you for  60 damage!\r\n \r\n[Press any key to continue]"),
            std::string::npos);
  EXPECT_NE(s.find("Your hit points:  40"), std::string::npos);
  EXPECT_EQ(files.SavedPlayer().HitPoints, 40);
}

TEST_F(FightTest, ADefenceOfZeroIsAlwaysHitAndTheDamageStopsAt32767) {
  player.Defence = 0;
  player.HitPoints = 100;
  // Tam's roll is 0.0, which would miss at any finite ratio, so the hit can come only from the
  // Defence of zero.
  Draws({0.5f, 0.5f, 0.1f, 0.0f});
  ASSERT_TRUE(Fight("yakkk"));
  EXPECT_NE(Screen().find("Tam hits you for  32767 damage!"), std::string::npos);
  EXPECT_EQ(files.SavedPlayer().HitPoints, 100 - 32767);
  EXPECT_EQ(files.SavedPlayer().DefeatCode, 5);
}

class VictoryTest : public FightTest {
 protected:
  // A first blow leaves Tam at exactly 0, the second beats him; rewards with
  // factors 1.0 (after a skipped 0.2) and 1.5; then nothing is looted.
  std::optional<ExitReport> Win() {
    player.Strength = 28449;  // 290 x 28449 / 1100 = 7500.19
    player.Defence = 3800;
    player.HitPoints = 100;
    // First round: two factors of 1.0, the caller hits on 0.5, and Tam misses as 0.5 x 0.9 is
    // 0.45. Second round: two factors and the caller's hit, with no roll for Tam once he is
    // beaten. The last three draws set the rewards, ten in all.
    Draws({0.5f, 0.5f, 0.5f, 0.9f, 0.5f, 0.5f, 0.5f, 0.1f, 0.5f, 0.75f});
    // The groups are the first exchange, the winning blow, the three prompts for victory,
    // experience and gold, and then the refusal of the loot with its closing prompt.
    return Fight("yakk" "ak" "kkk" "nk");
  }
};

TEST_F(VictoryTest, ZeroHitPointsFightOnAndBelowZeroIsAVictory) {
  ASSERT_TRUE(Win());
  std::string s = Screen();
  size_t atZero = At(s, "Tam's hit points :  0\r\n");
  size_t won = At(s, " \r\nYou have defeated Tam!!\r\n \r\n[Press any key to continue]\r\n");
  size_t experience = At(s, " \r\nYou get  1000000 experience!\r\n \r\n[Press any key to continue]\r\n");
  size_t gold = At(s, " \r\nYou get  37500000 gold!\r\n \r\n[Press any key to continue]\r\n");
  size_t loot = At(s, "Having Tam at your mercy");
  EXPECT_LT(atZero, won);
  EXPECT_LT(won, experience);
  EXPECT_LT(experience, gold);
  EXPECT_LT(gold, loot);
  PlayerRecord saved = files.SavedPlayer();
  EXPECT_EQ(saved.Experience, 1500 + 1000000);
  EXPECT_EQ(saved.GoldOnHand, 10000 + 37500000);
  EXPECT_EQ(saved.WeaponNumber, 3);
  EXPECT_EQ(random->Drawn, 10);
}

// The line lost at the victory's last prompt: the visit ends there, with
// no reward and no loot; the record goes back as it stood.
TEST_F(VictoryTest, ACarrierLostAtAPromptEndsTheVisitBeforeTheRewards) {
  player.Strength = 28449;
  player.Defence = 3800;
  player.HitPoints = 100;
  Draws({0.5f, 0.5f, 0.5f, 0.9f, 0.5f, 0.5f, 0.5f, 0.1f, 0.5f, 0.75f});
  host.onWait = [](FakePlatform& p) {
    if (p.line.script.empty()) p.line.DropCarrier();
  };
  // The last two keys answer the victory and experience prompts, so the script is empty at the
  // gold prompt. The gold has been announced there, but neither reward is in the record yet.
  std::optional<ExitReport> exit = Fight("yakk" "ak" "kk");
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->Flag, 1);
  std::string s = Screen();
  EXPECT_NE(s.find("You get  37500000 gold!\r\n \r\n[Press any key to continue]"), std::string::npos);
  EXPECT_EQ(s.find("Having Tam at your mercy"), std::string::npos);
  PlayerRecord saved = files.SavedPlayer();
  EXPECT_EQ(saved.Experience, 1500);
  EXPECT_EQ(saved.GoldOnHand, 10000);
  EXPECT_EQ(EncodePlayerRecord(saved), EncodePlayerRecord(Player()));
  EXPECT_NE(files.ReadFile(files.DoorDir + "/BRIMOX.ERR").find("Carrier Lost!!, Terminating..."), std::string::npos);
}

// Unlimited sums would be 2148000000 experience and 2177500000 gold, both above 2147483647, so
// each field must stop there and not wrap to a negative number.
TEST_F(VictoryTest, RewardsStopAtTheThirtyTwoBitLimit) {
  player.Experience = 2147000000;
  player.GoldOnHand = 2140000000;
  ASSERT_TRUE(Win());
  EXPECT_EQ(files.SavedPlayer().Experience, 2147483647);
  EXPECT_EQ(files.SavedPlayer().GoldOnHand, 2147483647);
}

}  // namespace
