#pragma once
// The door's cost of sending its watchers a screen on which every row
// changed, measured in this process on the door's own share code: the paced
// menu redraws paint the same screen again, so they send watchers nothing.
#include <string>

struct ShareCostFigures {
  int Watchers = 0;
  int Updates = 0;
  double CpuPerUpdateMs = 0;  // the door's thread only
  double BytesPerUpdate = 0;  // received by each watcher
  int StillAttached = 0;
};

ShareCostFigures MeasureShareCost(int watchers, int updates);
std::string DescribeShareCost(const ShareCostFigures& f);
