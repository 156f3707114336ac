#pragma once
// The shop's visit register in a door folder, as the register commands
// show it. Reading goes through the shop's own register code.
#include <optional>
#include <string>
#include <vector>

#include "shop/VisitRegister.h"

// The stored records, or nothing when the folder holds no register yet
// (the door makes it at the first visit; reading must not). An
// AdminFailure when the folder itself is missing.
std::optional<std::vector<VisitRecord>> ReadRegister(const std::string& doorDir);

// Today's MMDDYY by the local clock, as the door builds it.
std::string TodayStampNow();
// "12-22-26" for "122226", "none" for a blanked one; other bytes quoted.
std::string StampText(const std::string& stamp);
