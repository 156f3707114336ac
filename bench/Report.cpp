/*
 * Turns the figures of a finished run into one plain-text report: a head describing the run, a
 * table with a row per figure and a column per K, and a tail of notes on Ks that had trouble. The
 * row functions hand a Table a label and a small function per figure; the Table runs it on each
 * K's result in turn and appends the finished line to its text, so rows appear in the order of the
 * calls. Nothing is measured here, and the targets in the last column are plain text that no
 * figure is compared with.
 */
#include "Report.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>

namespace {

// Digits after the point are fixed so that cells of a row compare at a glance: Fixed(1.256, 2)
// gives "1.26". Output longer than the buffer is cut, not overrun.
std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// An empty set gives 0, which avoids a division by zero but prints just like a measured zero.
double Mean(const std::vector<double>& v) {
  return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

std::string MeanMax(const std::vector<double>& v, int decimals) {
  return Fixed(Mean(v), decimals) + " / " + Fixed(Max(v), decimals);
}

// 8192 KiB becomes 8.0. A -1 that marks a missing figure is converted like any other number, so
// callers must test for it first.
std::vector<double> Mebibytes(const std::vector<long>& kib) {
  std::vector<double> mib;
  for (long k : kib) mib.push_back(static_cast<double>(k) / 1024.0);
  return mib;
}

// A floor of zero means nothing was timed, so it shows "-" where a division would print inf or
// nan.
std::string Ratio(double a, double b) { return b > 0 ? Fixed(a / b, 1) + "x" : "-"; }

// Keeps a reference to the results, not a copy, so they must outlive the table. Header has to be
// called before the first Row, since both just append to the same text.
class Table {
 public:
  explicit Table(const std::vector<NodeCountResult>& results) : results_(results) {}

  // Cells of a K whose doors did not all reach the menu show "-", unless
  // `always` (the row says how far they got).
  void Row(const std::string& label, const std::function<std::string(const NodeCountResult&)>& cell,
           const std::string& target = "", bool always = false) {
    std::string line = Pad(label, 48);
    // The condition groups as (always || Ran(r)), and cell(r) isn't called at all for a K that
    // failed. Its unmeasured figures would otherwise print as their defaults, mostly zeros that
    // look like splendid results. This holds for the floor rows as well, even though the floor may
    // have been measured.
    for (const auto& r : results_) line += Pad(always || Ran(r) ? cell(r) : "-", 20);
    text_ += line + target + "\n";
  }
  void Header() {
    std::string line = Pad("", 48);
    for (const auto& r : results_) line += Pad("K=" + std::to_string(r.Nodes), 20);
    text_ += line + "target\n";
  }
  const std::string& Text() const { return text_; }

 private:
  static bool Ran(const NodeCountResult& r) { return r.Door.Problem.empty(); }
  static std::string Pad(std::string s, size_t width) {
    // Text that fills or exceeds its width still gets two spaces, so neighbouring cells never run
    // together; the rest of that line then shifts right. A 20-character cell takes 22.
    if (s.size() < width) s.append(width - s.size(), ' ');
    else s += "  ";
    return s;
  }
  const std::vector<NodeCountResult>& results_;
  std::string text_;
};

void DoorRows(Table& t) {
  t.Row("nodes at the menu", [](const NodeCountResult& r) {
    // Passes `always` because this count, such as 7/10, is most useful when some nodes did not
    // arrive.
    return std::to_string(r.Door.AtMenu) + "/" + std::to_string(r.Door.Nodes);
  }, "", true);
  t.Row("start-up cpu to first screen, ms (mean / max)",
        [](const NodeCountResult& r) { return MeanMax(r.Door.StartCpuMs, 1); });
  t.Row("start-up wall to first screen, ms (mean / max)",
        [](const NodeCountResult& r) { return MeanMax(r.Door.StartWallMs, 0); });
  t.Row("idle cpu per node, % of a core (mean / max)",
        [](const NodeCountResult& r) { return MeanMax(r.Door.IdleCpuPercent, 4); }, "<= 0.1");
  t.Row("  the same from stat ticks (mean / max)",
        [](const NodeCountResult& r) { return MeanMax(r.Door.IdleTickPercent, 2); });
  t.Row("idle wake-ups per node per s (mean / max)",
        [](const NodeCountResult& r) { return MeanMax(r.Door.IdleWakeupsPerSecond, 3); });
  t.Row("  the same per minute (mean / max)", [](const NodeCountResult& r) {
    std::vector<double> perMinute;
    // The target is per minute while the figures are per second: 0.05 wake-ups per second show as
    // 3.0.
    for (double w : r.Door.IdleWakeupsPerSecond) perMinute.push_back(60 * w);
    return MeanMax(perMinute, 1);
  }, "<= 1");
  t.Row("idle write calls per node per s (mean)", [](const NodeCountResult& r) {
    return r.Door.HaveWriteCalls ? Fixed(Mean(r.Door.IdleWritesPerSecond), 2) : "n/a";
  });
  t.Row("bytes to callers while idle (all nodes)",
        [](const NodeCountResult& r) { return std::to_string(r.Door.IdleBytes); });
  t.Row("redraws timed (sent / skipped / lost)", [](const NodeCountResult& r) {
    return std::to_string(r.Door.Redraw.Count) + " (" + std::to_string(r.Door.Sent) + "/" +
           std::to_string(r.Door.Skipped) + "/" + std::to_string(r.Door.Lost) + ")";
  });
  t.Row("redraws not whole", [](const NodeCountResult& r) { return std::to_string(r.Door.Garbled); });
  t.Row("cpu per redraw above idle, ms", [](const NodeCountResult& r) { return Fixed(r.Door.CpuPerRedrawMs, 3); });
  t.Row("write calls per redraw (syscw)", [](const NodeCountResult& r) {
    return r.Door.HaveWriteCalls ? Fixed(r.Door.WritesPerRedraw, 1) : "n/a";
  }, "1 or a handful");
  t.Row("bytes per redraw", [](const NodeCountResult& r) { return Fixed(r.Door.BytesPerRedraw, 0); });
  t.Row("redraw latency p50 / p99 / max, ms", [](const NodeCountResult& r) {
    const auto& l = r.Door.Redraw;
    return Fixed(l.P50, 2) + "/" + Fixed(l.P99, 2) + "/" + Fixed(l.Max, 1);
  });
  t.Row("watchers attached at start / at end", [](const NodeCountResult& r) {
    return std::to_string(r.Door.WatchersConnected) + " / " + std::to_string(r.Door.WatchersAttached);
  });
  t.Row("bytes to watchers (all nodes)", [](const NodeCountResult& r) { return std::to_string(r.Door.WatchedBytes); });
  t.Row("peak rss per node, MiB (mean / max)", [](const NodeCountResult& r) {
    return MeanMax(Mebibytes(r.Door.PeakRssKiB), 1);
  }, "<= 8");
  t.Row("  of it own (anon) / shared-split (pss), MiB", [](const NodeCountResult& r) {
    // A single node without Pss turns the cell to "n/a", since its -1 would pull the mean down
    // unnoticed.
    bool pss = std::all_of(r.Door.PssKiB.begin(), r.Door.PssKiB.end(), [](long k) { return k >= 0; });
    return Fixed(Mean(Mebibytes(r.Door.AnonKiB)), 2) + " / " +
           (pss ? Fixed(Mean(Mebibytes(r.Door.PssKiB)), 2) : std::string("n/a"));
  });
}

// A redraw's CPU against a floor's per reply: the whole run, then the
// median and range of the blocks (the target is on the median).
void RatioRows(Table& t, const std::string& floor, const std::function<double(const DoorFigures&)>& perReply,
               const std::function<const std::vector<double>&(const DoorFigures&)>& blocks,
               const std::string& target) {
  t.Row("cpu per redraw / " + floor + " cpu per reply", [perReply](const NodeCountResult& r) {
    // Example: 0.30 ms per redraw over a floor of 0.20 ms per reply gives 1.50x.
    const double floorMs = perReply(r.Door);
    return floorMs > 0 ? Fixed(r.Door.CpuPerRedrawMs / floorMs, 2) + "x" : std::string("-");
  });
  t.Row("  the same per block of rounds: median (range)", [blocks](const NodeCountResult& r) {
    const auto& v = blocks(r.Door);
    // Spelled as std::string because both returns of the lambda must deduce the same type. It also
    // guards the dereferences of low and high below, which would be end iterators for an empty
    // set.
    if (v.empty()) return std::string("-");
    auto [low, high] = std::minmax_element(v.begin(), v.end());
    // Summarise takes its vector by value, so low and high still point into the untouched blocks.
    // With nearest rank the median is a block that was really measured: of four blocks, the second
    // smallest.
    return Fixed(Summarise(v).P50, 2) + "x (" + Fixed(*low, 2) + "-" + Fixed(*high, 2) + ")";
  }, target);
}

void FloorRows(Table& t) {
  t.Row("floor, echo paced p50 / p99 / max, ms", [](const NodeCountResult& r) {
    const auto& l = r.Floor.Paced;
    return Fixed(l.P50, 3) + "/" + Fixed(l.P99, 3) + "/" + Fixed(l.Max, 2);
  });
  t.Row("floor, echo back to back p50 / p99, ms", [](const NodeCountResult& r) {
    return Fixed(r.Floor.BackToBack.P50, 3) + "/" + Fixed(r.Floor.BackToBack.P99, 3);
  });
  t.Row("floor, echo cpu per reply (after the doors), ms", [](const NodeCountResult& r) {
    return Fixed(r.Floor.CpuPerReplyMs, 3);
  });
  t.Row("echo cpu per reply, keyed between the doors, ms", [](const NodeCountResult& r) {
    return Fixed(r.Door.EchoCpuPerReplyMs, 3);
  });
  // The block accessor names its reference return type on purpose: a plain lambda would return a
  // copy, and the reference handed on by std::function would dangle.
  RatioRows(t, "echo", [](const DoorFigures& d) { return d.EchoCpuPerReplyMs; },
            [](const DoorFigures& d) -> const std::vector<double>& { return d.BlockRatios; }, "<= 1.5x");
  t.Row("screen floor's reply (the door's redraw), bytes",
        [](const NodeCountResult& r) { return std::to_string(r.Door.ScreenReplyBytes); });
  t.Row("screen cpu per reply, keyed so too, ms", [](const NodeCountResult& r) {
    return Fixed(r.Door.ScreenCpuPerReplyMs, 3);
  });
  RatioRows(t, "screen", [](const DoorFigures& d) { return d.ScreenCpuPerReplyMs; },
            [](const DoorFigures& d) -> const std::vector<double>& { return d.ScreenBlockRatios; }, "<= 1.3x");
  t.Row("wait cpu per reply, the door's calls, ms", [](const NodeCountResult& r) {
    return Fixed(r.Door.WaitCpuPerReplyMs, 3);
  });
  RatioRows(t, "wait", [](const DoorFigures& d) { return d.WaitCpuPerReplyMs; },
            [](const DoorFigures& d) -> const std::vector<double>& { return d.WaitBlockRatios; }, "");
  // Divides percentile by percentile, not reply by reply: a p99 of 6 ms over one of 2 ms shows
  // 3.0x.
  t.Row("redraw / paced floor: p50, p99, max", [](const NodeCountResult& r) {
    const auto& d = r.Door.Redraw;
    const auto& e = r.Floor.Paced;
    return Ratio(d.P50, e.P50) + " " + Ratio(d.P99, e.P99) + " " + Ratio(d.Max, e.Max);
  }, "p99 <= 5x");
}

}  // namespace

std::string FormatReport(const RunDescription& run, const std::vector<NodeCountResult>& results) {
  std::string head = "pawnshop-bench  " + run.When + "\n";
  head += "door: " + run.Door + "\n";
  // The online count appears only when it differs, for instance "4 of 16 online" under taskset.
  head += "cores (nproc): " + std::to_string(run.Cores) +
          (run.Cores != run.OnlineCores ? " of " + std::to_string(run.OnlineCores) + " online" : std::string()) +
          "; load average before " + run.LoadBefore + ", after " +
          run.LoadAfter + "\n";
  head += "pace: one key per node every " + std::to_string(run.PeriodMs) + " ms, nodes staggered, " +
          std::to_string(run.Rounds) + " rounds; idle window " + std::to_string(run.IdleSeconds) + " s; " +
          std::to_string(run.WatchersPerNode) + " watcher(s) per node on its console socket\n";
  // One K without schedstat marks the whole report as ticks only, as the head has a single line
  // for all columns.
  bool fine = std::all_of(results.begin(), results.end(), [](const auto& r) { return r.Door.FineCpu; });
  head += std::string("cpu: ") + (fine ? "/proc/<pid>/schedstat (ns); " : "/proc/<pid>/stat ticks only; ") +
          "writes: /proc/<pid>/io syscw; memory: status VmHWM, RssAnon and smaps_rollup Pss\n";
  // Nearest rank takes sample ceil(0.99 n): for 99 samples that is the 99th, the largest; for 100
  // it is the 99th, one below it.
  head += "latency: key written to the pty until the menu's last line has been read back; nearest-rank\n"
          "percentiles (below 100 samples p99 is the max)\n\n";

  Table t(results);
  t.Header();
  DoorRows(t);
  FloorRows(t);
  // Collected apart from the table so that the blank line before it is added only when there is
  // something to say.
  std::string tail;
  for (const auto& r : results)
    if (!r.Door.Problem.empty()) tail += "K=" + std::to_string(r.Nodes) + ": " + r.Door.Problem + "\n";
  for (const auto& r : results)
    if (r.Door.IntroResends)
      tail += "K=" + std::to_string(r.Nodes) + ": intro key sent again " + std::to_string(r.Door.IntroResends) +
              " times\n";
  char total[64];
  std::snprintf(total, sizeof total, "\nbench took %.0f s\n", run.TotalSeconds);
  return head + t.Text() + (tail.empty() ? "" : "\n" + tail) + total;
}
