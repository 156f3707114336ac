/*
 * Turns four random numbers into the stock of one visit. DrawStock passes each number with its
 * slot index to FillSlot, which gets a row index from StockItemNumber and copies that row's price,
 * name and power. An item number is simply a row's position in the table, so moving a row changes
 * which item a number stands for.
 */
#include "shop/ItemCatalogue.h"

// ShopPrice is its own column (125% of SellPrice from item 2 on), not computed.
const std::array<CatalogueRow, 16> ItemCatalogue{{
    {0, 0, "", 0, "", 0},
    {100, 0, "", 5, "", 1},
    {500, 625, "Dagger", 10, "Heavy Coat", 3},
    {1500, 1875, "Short Sword", 20, "Leather Vest", 10},
    {5000, 6250, "Long Sword", 30, "Bronze Armour", 15},
    {15000, 18750, "Huge Axe", 40, "Iron Armour", 25},
    {50000, 62500, "Bone Cruncher", 60, "Graphite Armour", 35},
    {75000, 93750, "Twin Swords", 80, "Erdricks Armour", 50},
    {100000, 125000, "Power Axe", 120, "Armour of Death", 75},
    {200000, 250000, "Able's Sword", 180, "Able's Armour", 100},
    {500000, 625000, "Wan's Weapon", 250, "Full Body Armour", 150},
    {2000000, 2500000, "Spear of Gold", 350, "Blood Armour", 225},
    {5000000, 6250000, "Crystal Shard", 500, "Magic Protection", 300},
    {20000000, 25000000, "Nira's Teeth", 800, "Belar's Mail", 400},
    {50000000, 62500000, "Blood Sword", 1200, "Golden Armour", 600},
    {200000000, 250000000, "Death Sword", 1800, "Armour of Lore", 1000},
}};

// The gaps between the bounds are the odds: item 2 takes 13% of the draws, item 14 takes 0.8% and
// item 15 the last 0.5%.
const std::array<float, 13> StockThresholds{0.13f, 0.25f, 0.37f, 0.49f, 0.59f, 0.68f, 0.77f,
                                            0.85f, 0.91f, 0.95f, 0.975f, 0.987f, 0.995f};

// For r = 0.5 the first larger bound is 0.59 at index 4, which gives item 6.
int16_t StockItemNumber(float r) {
  // Both sides single precision: r equal to a bound falls into the band above.
  for (size_t i = 0; i < StockThresholds.size(); ++i)
    if (r < StockThresholds[i]) return static_cast<int16_t>(2 + i);
  return 15;
}

namespace {

StockSlot FillSlot(int slotIndex, float r) {
  // Never below 2, so the rows with ShopPrice 0 stay out of the stock.
  int16_t n = StockItemNumber(r);
  const CatalogueRow& row = ItemCatalogue[n];
  StockSlot slot;
  slot.ItemNumber = n;
  slot.Price = row.ShopPrice;
  slot.ItemName = IsWeaponSlot(slotIndex) ? row.WeaponName : row.ArmourName;
  slot.Power = IsWeaponSlot(slotIndex) ? row.WeaponStrength : row.ArmourDefence;
  return slot;
}

}  // namespace

ShopStock DrawStock(float r1, float r2, float r3, float r4) {
  // The slots are filled independently, so both weapon slots may hold the same item.
  return {FillSlot(0, r1), FillSlot(1, r2), FillSlot(2, r3), FillSlot(3, r4)};
}
