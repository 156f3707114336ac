#pragma once
// Drives many lines at a fixed pace: each line gets one key per period,
// line i at i/K of the period, and the time from the key to the complete
// reply is taken. A line whose previous reply is still coming skips a turn.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "LinePump.h"

struct PacedRun {
  int Rounds = 20;
  std::chrono::milliseconds Period{1000};
  std::chrono::milliseconds ReplyTimeout{5000};
  std::string Key = "x";
  // True once the bytes received since the key make the whole reply.
  std::function<bool(size_t line, const std::string& received)> Complete;
};

// One round trip: which line, when its key went (ms from the start), how long.
struct PacedSample {
  size_t Line = 0;
  double SentMs = 0, LatencyMs = 0;
};

struct PacedResult {
  std::vector<double> LatencyMs;
  std::vector<PacedSample> Samples;
  int Sent = 0;
  int Skipped = 0;  // turns not taken: the previous reply was still open
  int Lost = 0;     // no complete reply within the time-out
  std::vector<std::string> Replies;  // every complete reply, for checking
  std::vector<int> LineSent, LineSkipped, LineLost;  // the same, line by line
  BenchClock::time_point Start, End;
};

PacedResult RunPaced(LinePump& pump, const PacedRun& run);
