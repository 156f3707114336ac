#pragma once
// The shop's one source of chance (stock and fight): uniform single-precision
// numbers in [0, 1). Injectable so that tests can fix the stock and the fight.
#include <cstdint>
#include <random>

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual float Next() = 0;
};

// The generator of a real run, seeded from the time of day at start.
class ClockSeededRandom : public RandomSource {
 public:
  explicit ClockSeededRandom(double secondsSinceMidnight);
  float Next() override;

  // 24 random bits scaled by 2^-24: every value is an exact float and the
  // largest is 1 - 2^-24, so 1.0f never comes out (a float distribution
  // over 32 bits can round up to 1).
  static float UnitFloat(uint32_t raw);

 private:
  std::mt19937 generator_;
};
