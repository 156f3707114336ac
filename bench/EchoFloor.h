#pragma once
// The floor under every latency: a byte through a pty to a process that
// only echoes it, with K such processes driven at the doors' pace, and one
// driven back to back for comparison.
#include <memory>

#include "Latency.h"
#include "PacedKeys.h"

struct FloorFigures {
  LatencySummary Paced;
  std::vector<PacedSample> PacedSamples;
  LatencySummary BackToBack;
  // The echo children's CPU over the paced run, per reply: the least a
  // process can spend answering one key on a pty.
  double CpuPerReplyMs = 0;
  int Lost = 0;
  int Skipped = 0;
};

// A child on its own pty that writes every byte it reads straight back.
std::unique_ptr<PtyChild> StartEcho();

FloorFigures MeasureFloor(int nodes, const PacedRun& pace, int backToBackTrips);
