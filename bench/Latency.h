#pragma once
// Summary of a set of round-trip times.
#include <cstddef>
#include <vector>

struct LatencySummary {
  size_t Count = 0;
  double P50 = 0, P99 = 0, Max = 0;  // milliseconds
};

// Nearest-rank percentiles.
LatencySummary Summarise(std::vector<double> milliseconds);
