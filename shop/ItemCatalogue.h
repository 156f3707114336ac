#pragma once
// The host game's weapons and armours by item number, and the four items
// the shop offers on one visit.
#include <array>
#include <cstdint>
#include <string>

struct CatalogueRow {
  double SellPrice;        // what the shop pays
  double ShopPrice;        // what the shop asks; 0 where it never offers the item
  const char* WeaponName;  // "" where the host game names it
  int16_t WeaponStrength;
  const char* ArmourName;
  int16_t ArmourDefence;
};

constexpr int16_t FirstItemNumber = 0;
constexpr int16_t LastItemNumber = 15;
extern const std::array<CatalogueRow, 16> ItemCatalogue;
constexpr bool InCatalogue(int16_t itemNumber) {
  return itemNumber >= FirstItemNumber && itemNumber <= LastItemNumber;
}

// 13 ascending bounds splitting [0, 1) into the bands of items 2 to 15.
extern const std::array<float, 13> StockThresholds;

// The item whose band holds r: the first bound that r is below, else 15.
int16_t StockItemNumber(float r);

struct StockSlot {
  int16_t ItemNumber = 0;
  std::string ItemName;
  double Price = 0;
  int16_t Power = 0;
};

// Slots 1 and 2 (index 0, 1) are weapons, slots 3 and 4 armours.
using ShopStock = std::array<StockSlot, 4>;
constexpr bool IsWeaponSlot(int slotIndex) { return slotIndex < 2; }

ShopStock DrawStock(float r1, float r2, float r3, float r4);
