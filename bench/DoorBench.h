#pragma once
// K copies of the built door at once, one per node and pty, played as ANSI
// callers: start-up to the menu, a quiet spell at the menu, then paced keys
// that redraw the whole menu.
#include <string>
#include <vector>

#include "Latency.h"
#include "PacedKeys.h"

struct DoorBenchOptions {
  std::string Door;
  int Nodes = 1;
  std::chrono::seconds StartTimeout{60};
  std::chrono::seconds IdleWindow{60};
  PacedRun Pace;
  int WatchersPerNode = 0;  // attached at the menu, before the idle spell
};

struct DoorFigures {
  int Nodes = 0;
  int AtMenu = 0;
  int IntroResends = 0;
  std::string Problem;  // empty when every node reached the menu

  std::vector<double> StartCpuMs, StartWallMs;  // per node, to the intro screen

  double IdleSeconds = 0;
  bool FineCpu = true;        // schedstat kept by the kernel
  bool HaveWriteCalls = true;  // /proc/<pid>/io readable
  std::vector<double> IdleCpuPercent, IdleTickPercent, IdleWakeupsPerSecond, IdleWritesPerSecond;
  size_t IdleBytes = 0;  // sent to callers while nobody typed

  LatencySummary Redraw;
  std::vector<PacedSample> RedrawSamples;
  int Sent = 0, Skipped = 0, Lost = 0, Garbled = 0;
  double CpuPerRedrawMs = 0, WritesPerRedraw = 0, BytesPerRedraw = 0;
  // Echo, screen and wait children keyed in the same schedule, right after
  // each door: their CPU per reply, and the redraw's ratio to it per block
  // of rounds. The screen and wait children answer with the door's own
  // redraw bytes, the wait child through the door's calls per key.
  double EchoCpuPerReplyMs = 0;
  std::vector<double> BlockRatios;
  double ScreenCpuPerReplyMs = 0;
  std::vector<double> ScreenBlockRatios;
  size_t ScreenReplyBytes = 0;
  double WaitCpuPerReplyMs = 0;
  std::vector<double> WaitBlockRatios;

  std::vector<long> PeakRssKiB, AnonKiB, PssKiB;  // at the end, per node

  int WatchersConnected = 0, WatchersAttached = 0;  // at the start and at the end
  size_t WatchedBytes = 0;                          // what the watchers received
};

DoorFigures MeasureDoors(const DoorBenchOptions& options);

// The menu's last entry and line end: the redraw has fully arrived.
extern const char kMenuEnd[];
