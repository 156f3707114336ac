#include "shop/RandomSource.h"

#include <cmath>

ClockSeededRandom::ClockSeededRandom(double secondsSinceMidnight)
    // Milliseconds, so that two nodes started in the same second differ.
    : generator_(static_cast<uint32_t>(std::llround(secondsSinceMidnight * 1000.0))) {}

float ClockSeededRandom::UnitFloat(uint32_t raw) {
  return static_cast<float>(raw >> 8) * (1.0f / 16777216.0f);
}

float ClockSeededRandom::Next() { return UnitFloat(static_cast<uint32_t>(generator_())); }
