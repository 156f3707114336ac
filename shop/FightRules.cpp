/*
 * Turns the player's strength or defence and a random draw into hits, damages and rewards. The
 * functions keep no state and draw nothing themselves, so the order of the draws is up to the
 * caller.
 */
#include "shop/FightRules.h"

#include <cmath>

#include "shop/RecordArithmetic.h"

bool IsDamageFactor(float twiceU) {
  return twiceU >= Fight::DamageFactorLow && twiceU <= Fight::DamageFactorHigh;
}

bool IsRewardFactor(float twiceU) { return twiceU >= Fight::RewardFactorLow; }

int16_t CallerDamage(int16_t strength, double factor) {
  return TruncateToInt16(Fight::CallerDamageBase * strength / Fight::TamDefence * factor);
}

int16_t TamDamage(int16_t defence, double factor) {
  if (defence == 0) return 32767;
  return TruncateToInt16(Fight::TamDamageBase * Fight::TamStrength / defence * factor);
}

bool CallerLands(int16_t strength, float u) {
  // Strength 1100 needs a draw above 0.5, strength 2200 one above 0.25.
  return strength / Fight::TamDefence * u > Fight::HitThreshold;
}

bool TamLands(int16_t defence, float u) {
  if (defence == 0) return true;
  return Fight::TamStrength / defence * u > Fight::HitThreshold;
}

bool Escapes(float u) { return u > Fight::EscapeThreshold; }

double Reward(double base, double factor) { return std::trunc(base * factor); }

int32_t ExperienceAfterDefeat(int32_t experience) {
  // 1000 becomes 899, not 900: the factor is slightly under 0.9 and the fraction is cut off.
  return static_cast<int32_t>(std::trunc(experience * Fight::ExperienceKept));
}
