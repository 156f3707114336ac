/*
 * Sorts a set of times and picks the median, the 99th percentile and the largest; an empty set
 * gives zeros.
 */
#include "Latency.h"

#include <algorithm>
#include <cmath>

namespace {

double Rank(const std::vector<double>& sorted, double percent) {
  // Ranks count from 1: the 99th percentile of 10 values is ceil(9.9) = 10, the last. sorted must
  // not be empty.
  size_t n = static_cast<size_t>(std::ceil(percent / 100.0 * static_cast<double>(sorted.size())));
  return sorted[std::clamp<size_t>(n, 1, sorted.size()) - 1];
}

}  // namespace

LatencySummary Summarise(std::vector<double> ms) {
  LatencySummary s;
  s.Count = ms.size();
  if (ms.empty()) return s;
  std::sort(ms.begin(), ms.end());
  s.P50 = Rank(ms, 50);
  s.P99 = Rank(ms, 99);
  s.Max = ms.back();
  return s;
}
