#pragma once
// The floor under every latency: a byte through a pty to a process that
// only echoes it, with K such processes driven at the doors' pace, and one
// driven back to back for comparison.
#include <memory>
#include <string>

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
// The screen floor: a child that answers each read with `reply` (the door's
// redraw bytes) in one write, so that only the door's own work is above it.
std::unique_ptr<PtyChild> StartScreen(const std::string& reply);
// The wait floor: the same reply, but each key reached through the door's
// own calls (a poll over four descriptors with a time-out, the read of the
// key, the drain's read that finds the line empty), so that the door's
// wait is in the floor too.
std::unique_ptr<PtyChild> StartWait(const std::string& reply);

FloorFigures MeasureFloor(int nodes, const PacedRun& pace, int backToBackTrips);
