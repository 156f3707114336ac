#pragma once
// Tam's figures and the formulas of the fight, apart from its screens.
#include <cstdint>

namespace Fight {
constexpr int16_t SurpriseLevelLimit = 12;
constexpr int16_t TamStartHitPoints = 7500;
constexpr double TamStrength = 1900;
constexpr double TamDefence = 1100;
constexpr double TamDamageBase = 120;
constexpr double CallerDamageBase = 290;
constexpr double HitThreshold = 0.5;
// Bounds that draws are compared with, single precision like the draws.
constexpr float EscapeThreshold = 0.2f;
constexpr float DamageFactorLow = 0.7f;
constexpr float DamageFactorHigh = 1.3f;
constexpr float RewardFactorLow = 0.6f;
constexpr double ExperienceRewardBase = 1000000;
constexpr double GoldRewardBase = 25000000;
// The single-precision value of 0.9, not 0.9 exactly.
constexpr double ExperienceKept = 0.89999997615814208984375;
constexpr int16_t DefeatCode = 5;
}  // namespace Fight

// 2u as a factor, when it lies in its range.
bool IsDamageFactor(float twiceU);
bool IsRewardFactor(float twiceU);

// Damages truncated toward zero into 16 bits; Tam's stops at 32767 against
// a tiny defence and a defence of 0 (no division by zero reaches the field).
int16_t CallerDamage(int16_t strength, double factor);
int16_t TamDamage(int16_t defence, double factor);

// Hit rolls: the blow lands when the roll is above the threshold. Against a
// defence of 0 Tam always lands.
bool CallerLands(int16_t strength, float u);
bool TamLands(int16_t defence, float u);
bool Escapes(float u);

// A reward: the base times the factor, truncated toward zero.
double Reward(double base, double factor);
int32_t ExperienceAfterDefeat(int32_t experience);
