#pragma once
// The benchmark's figures as a plain-text table, one column per K.
#include <string>
#include <vector>

#include "DoorBench.h"
#include "EchoFloor.h"

struct NodeCountResult {
  int Nodes = 0;
  DoorFigures Door;
  FloorFigures Floor;
};

struct RunDescription {
  std::string Door;
  std::string When;
  long Cores = 0;        // usable by the bench and its children, as nproc counts
  long OnlineCores = 0;
  std::string LoadBefore, LoadAfter;  // /proc/loadavg: other work on the machine skews the tails
  int Rounds = 0;
  long PeriodMs = 0;
  long IdleSeconds = 0;
  int WatchersPerNode = 0;
  double TotalSeconds = 0;
};

std::string FormatReport(const RunDescription& run, const std::vector<NodeCountResult>& results);
