/*
 * Pins how a random number from 0 up to but not including 1 becomes an item number from 2 to 15,
 * how four such numbers become a shop's stock, and the price and power columns behind that stock.
 * StockItemNumber is tried on both sides of its band edges, DrawStock with two weapon numbers
 * followed by two armour numbers, and the catalogue is read directly. No door, files or clock are
 * involved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "shop/ItemCatalogue.h"

namespace {

// Steps to the neighbouring float toward zero, so an edge is tested without a gap: Below(0.13f) is
// the largest number that still gives item 2.
float Below(float v) { return std::nextafter(v, 0.0f); }

struct BandCase {
  float R;
  int Item;
};

TEST(StockBands, EachNumberFallsIntoItsBand) {
  const BandCase cases[] = {
      {0.0f, 2},          {Below(0.13f), 2},   {0.13f, 3},  {0.2f, 3},    {Below(0.25f), 3},
      {0.25f, 4},         {0.37f, 5},          {0.49f, 6},  {0.59f, 7},   {0.68f, 8},
      {0.77f, 9},         {0.85f, 10},         {0.91f, 11}, {0.95f, 12},  {Below(0.975f), 12},
      {0.975f, 13},       {0.987f, 14},        {Below(0.995f), 14},       {0.995f, 15},
      {Below(1.0f), 15},
  };
  for (const BandCase& c : cases) EXPECT_EQ(StockItemNumber(c.R), c.Item) << "r = " << c.R;
}

// Item 2 has no threshold of its own and takes everything under the first one. Entry i therefore
// opens item 3 + i: entry 0 is 0.13f and gives 3, while the float just under it gives 2.
TEST(StockBands, ThresholdsRiseAndEachOneOpensTheNextBand) {
  for (size_t i = 0; i < StockThresholds.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(StockThresholds[i - 1], StockThresholds[i]);
    }
    EXPECT_EQ(StockItemNumber(StockThresholds[i]), static_cast<int>(3 + i));
    EXPECT_EQ(StockItemNumber(Below(StockThresholds[i])), static_cast<int>(2 + i));
  }
}

TEST(StockBands, ThresholdsAreTheSinglePrecisionValues) {
  // 0.13 as a double lies above 0.13f: a double comparison would give 2.
  double asDouble = 0.13;
  float justAbove = 0.13f;
  // The check below tells the two comparisons apart only while this holds, so the test stops here
  // if it does not.
  ASSERT_LT(static_cast<double>(justAbove), asDouble);
  EXPECT_EQ(StockItemNumber(justAbove), 3);
}

// Weapon and armour slots share the bands but not the bonus column: Power is the weapon's strength
// in slots 0 and 1, the armour's defence in slots 2 and 3. Price is the shop price, 625 for a
// Dagger.
TEST(DrawStock, WeaponSlotsThenArmourSlotsFromTheCatalogue) {
  ShopStock s = DrawStock(0.0f, 0.85f, 0.68f, Below(1.0f));
  EXPECT_EQ(s[0].ItemNumber, 2);
  EXPECT_EQ(s[0].ItemName, "Dagger");
  EXPECT_EQ(s[0].Price, 625);
  EXPECT_EQ(s[0].Power, 10);
  EXPECT_EQ(s[1].ItemNumber, 10);
  EXPECT_EQ(s[1].ItemName, "Wan's Weapon");
  EXPECT_EQ(s[1].Price, 625000);
  EXPECT_EQ(s[1].Power, 250);
  EXPECT_EQ(s[2].ItemNumber, 8);
  EXPECT_EQ(s[2].ItemName, "Armour of Death");
  EXPECT_EQ(s[2].Price, 125000);
  EXPECT_EQ(s[2].Power, 75);
  EXPECT_EQ(s[3].ItemNumber, 15);
  EXPECT_EQ(s[3].ItemName, "Armour of Lore");
  EXPECT_EQ(s[3].Price, 250000000);
  EXPECT_EQ(s[3].Power, 1000);
}

// 0.5 lies between 0.49 and 0.59 and gives item 6 twice; 0.1 lies under 0.13 and gives item 2
// twice. Neither slot excludes what the other holds.
TEST(DrawStock, BothSlotsOfAKindMayHoldTheSameItem) {
  ShopStock s = DrawStock(0.5f, 0.5f, 0.1f, 0.1f);
  EXPECT_EQ(s[0].ItemName, s[1].ItemName);
  EXPECT_EQ(s[2].ItemName, s[3].ItemName);
  EXPECT_EQ(s[0].ItemName, "Bone Cruncher");
  EXPECT_EQ(s[2].ItemName, "Heavy Coat");
}

TEST(ItemCatalogue, ShopPriceIsFiveQuartersOfSellPriceFromItemTwoOn) {
  for (int n = 2; n <= 15; ++n) {
    // An exact comparison is fine here because 1.25 has an exact binary form: a sell price of 500
    // gives exactly 625.
    EXPECT_EQ(ItemCatalogue[n].ShopPrice, ItemCatalogue[n].SellPrice * 1.25) << n;
    EXPECT_LE(std::strlen(ItemCatalogue[n].WeaponName), 16u);
    EXPECT_LE(std::strlen(ItemCatalogue[n].ArmourName), 16u);
    EXPECT_GT(ItemCatalogue[n].WeaponStrength, ItemCatalogue[n - 1].WeaponStrength);
    EXPECT_GT(ItemCatalogue[n].ArmourDefence, ItemCatalogue[n - 1].ArmourDefence);
  }
  EXPECT_EQ(ItemCatalogue[0].SellPrice, 0);
  EXPECT_EQ(ItemCatalogue[0].WeaponStrength, 0);
  EXPECT_EQ(ItemCatalogue[1].SellPrice, 100);
  EXPECT_EQ(ItemCatalogue[1].WeaponStrength, 5);
  EXPECT_EQ(ItemCatalogue[1].ArmourDefence, 1);
}

}  // namespace
