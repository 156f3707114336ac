#pragma once
// What one visit of the shop keeps between its screens.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/DosFiles.h"
#include "shop/ItemCatalogue.h"
#include "shop/VisitHistory.h"

struct ShopState {
  // Entry and visit register.
  std::string RegisterDirectory;  // empty until found on the command line
  int16_t VisitCount = 0;
  int16_t VisitRecordNumber = 0;  // 0 until the register was consulted
  std::string StoredDate;         // last visit's MMDDYY; empty for a new caller
  DosFile VisitClaim;             // held open for the whole visit: one visit per caller at a time
  bool Leaving = false;           // the way out of the shop (LeaveShop) has begun
  bool VisitDated = false;        // today's date went to the register (or was tried)
  bool FightBegun = false;        // a fight counts as the day's visit, however it ends

  // Shop front.
  int16_t TipGiven = 0;
  double CurrentWeaponPrice = 0;
  int16_t CurrentWeaponPower = 0;
  double CurrentArmourPrice = 0;
  int16_t CurrentArmourPower = 0;
  // False while the record's number lies outside the catalogue: the item's
  // worth and bonus are then unknown, so it is neither sold nor replaced.
  bool CurrentWeaponKnown = true;
  bool CurrentArmourKnown = true;

  // Drawn once per visit by the intro.
  ShopStock Stock{};

  // For the visit's history: the record as the caller came in (none before
  // it was loaded), then what the caller did, in order.
  std::optional<VisitBalance> AtEntry;
  std::vector<std::string> HistoryEvents;
};
