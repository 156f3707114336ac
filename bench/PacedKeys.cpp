/*
 * Sends keys on a schedule fixed in advance and times each reply until run.Complete accepts it.
 * Each turn pumps replies until it is due, expires overdue ones, then sends or skips; after the
 * last turn the remaining replies get one more time-out. Due times come from the start, not from
 * the previous send, so a slow reply does not move later turns.
 */
#include "PacedKeys.h"

using namespace std::chrono;

namespace {

// A line has at most one key open; SentAt counts only while Open is set.
struct Pending {
  bool Open = false;
  BenchClock::time_point SentAt;
};

}  // namespace

PacedResult RunPaced(LinePump& pump, const PacedRun& run) {
  PacedResult result;
  const size_t k = pump.Size();
  std::vector<Pending> pending(k);
  result.LineSent.assign(k, 0);
  result.LineSkipped.assign(k, 0);
  result.LineLost.assign(k, 0);
  // Fixed schedule: turn t goes to line t % K at start + t * period / K.
  const auto step = duration_cast<nanoseconds>(run.Period) / static_cast<long>(k);
  const size_t turns = static_cast<size_t>(run.Rounds) * k;
  result.Start = BenchClock::now() + milliseconds(10);
  size_t next = 0;

  auto onData = [&](size_t i) {
    if (!pending[i].Open || !run.Complete(i, pump.Received(i))) return;
    auto now = BenchClock::now();
    double ms = duration<double, std::milli>(now - pending[i].SentAt).count();
    result.LatencyMs.push_back(ms);
    result.Samples.push_back({i, duration<double, std::milli>(pending[i].SentAt - result.Start).count(), ms});
    result.Replies.push_back(pump.Received(i));
    pending[i].Open = false;
    pump.Clear(i);
  };
  auto expire = [&](BenchClock::time_point now) {
    for (size_t i = 0; i < k; ++i)
      if (pending[i].Open && now - pending[i].SentAt > run.ReplyTimeout) {
        pending[i].Open = false;
        ++result.Lost;
        ++result.LineLost[i];
      }
  };
  auto anyOpen = [&] {
    for (const auto& p : pending)
      if (p.Open) return true;
    return false;
  };

  while (next < turns) {
    auto due = result.Start + step * static_cast<long>(next);
    pump.RunUntil(due, onData);
    auto now = BenchClock::now();
    expire(now);
    size_t i = next % k;
    ++next;
    if (pending[i].Open || pump.Closed(i)) {
      ++result.Skipped;
      ++result.LineSkipped[i];
      continue;
    }
    // Drops leftovers on the line, so an old reply cannot complete the new key at once.
    pump.Clear(i);
    pending[i] = {true, BenchClock::now()};
    pump.Line(i).Send(run.Key);
    ++result.Sent;
    ++result.LineSent[i];
  }
  auto last = BenchClock::now() + run.ReplyTimeout;
  pump.RunUntil(last, onData, [&] { return !anyOpen(); });
  // At the largest possible time each key still open is overdue and counts as lost.
  expire(BenchClock::time_point::max());
  result.End = BenchClock::now();
  return result;
}
