// A weapon or armour number that the catalogue does not hold (a newer
// host game, a damaged record): its worth and bonus are unknown, so selling,
// buying and looting leave it, and every byte of the record, as they were.
#include "ShopTestRig.h"

namespace {

enum class Feature { Sell, Buy, Loot };

struct OutsideCase {
  const char* Name;
  Feature Step;
  int16_t WeaponNumber, ArmourNumber;
  const char* Keys;  // the feature's keys; Y, where it comes, would agree
};

void PrintTo(const OutsideCase& c, std::ostream* os) { *os << c.Name; }

class ItemOutsideCatalogueTest : public ShopTest, public ::testing::WithParamInterface<OutsideCase> {
 protected:
  void SetUp() override {
    player.GoldOnHand = 300000;
    player.Strength = 100;
    player.Defence = 50;
    player.WeaponName = PadText("Rune Blade", 20);
    player.ArmourName = PadText("Star Mail", 20);
  }
};

TEST_P(ItemOutsideCatalogueTest, NeitherMakesNorLosesAnything) {
  const OutsideCase& c = GetParam();
  player.WeaponNumber = c.WeaponNumber;
  player.ArmourNumber = c.ArmourNumber;
  StartDoor();
  const std::string before = EncodePlayerRecord(Player());
  Stock(4, 8, 3, 9);
  shop.LookUpCurrentItems();
  Type(c.Keys);
  std::optional<ExitReport> exit = Run([&] {
    switch (c.Step) {
      case Feature::Sell: return shop.SellToShop();
      case Feature::Buy: return shop.BuyItem();
      case Feature::Loot: return shop.LootShopkeeper();
    }
    return Visit::Stay;
  });
  EXPECT_EQ(EncodePlayerRecord(Player()), before);
  if (c.Step == Feature::Loot) {
    ASSERT_TRUE(exit);
    EXPECT_EQ(EncodePlayerRecord(files.SavedPlayer()), before);
    // The loot screen comes back: the other kind, or none, may be taken.
    EXPECT_EQ(Occurrences(Screen(), "What do you want to take?"), 2u);
  }
  const bool weapon = c.WeaponNumber < 0 || c.WeaponNumber > 15;
  EXPECT_NE(Screen().find(std::string("   Tam has never seen the like of your ") +
                          (weapon ? "Rune Blade" : "Star Mail") + ": it stays with you.\r\n"),
            std::string::npos);
  EXPECT_EQ(Screen().find("I will give you"), std::string::npos);
  EXPECT_EQ(Screen().find("That will cost you"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Features, ItemOutsideCatalogueTest,
    ::testing::Values(OutsideCase{"SellingAWeaponPastTheEnd", Feature::Sell, 16, 3, "wy"},
                      OutsideCase{"SellingANegativeArmour", Feature::Sell, 3, -1, "ay"},
                      OutsideCase{"BuyingAWeaponOverANegativeOne", Feature::Buy, -7, 3, "1yk"},
                      OutsideCase{"BuyingArmourOverOnePastTheEnd", Feature::Buy, 3, 999, "4yk"},
                      OutsideCase{"LootingAWeaponOverOnePastTheEnd", Feature::Loot, 32767, 3, "2kNk"},
                      OutsideCase{"LootingArmourOverANegativeOne", Feature::Loot, 3, -32768, "3kNk"}),
    [](const ::testing::TestParamInfo<OutsideCase>& info) { return std::string(info.param.Name); });

// The other kind, when it is in the catalogue, is bought as ever.
TEST_F(ItemOutsideCatalogueTest, TheOtherKindIsBoughtAsEver) {
  player.WeaponNumber = 16;
  player.ArmourNumber = 3;  // Leather Vest, 10
  StartDoor();
  Stock(4, 8, 3, 9);
  shop.LookUpCurrentItems();
  Type("4yk");  // Able's Armour, 250000, 100
  ASSERT_FALSE(Run([&] { return shop.BuyItem(); }));
  EXPECT_EQ(Player().ArmourNumber, 9);
  EXPECT_EQ(Player().Defence, 50 - 10 + 100);
  EXPECT_EQ(Player().GoldOnHand, 50000);
  EXPECT_EQ(Player().WeaponNumber, 16);
  EXPECT_EQ(Player().WeaponName, PadText("Rune Blade", 20));
  EXPECT_EQ(Player().Strength, 100);
}

}  // namespace
