// pawnshop-bench: many nodes of the door at once, against the pty floor.
// Usage: pawnshop-bench [--door PATH] [--nodes 1,10,50] [--rounds N]
//        [--period-ms N] [--idle-seconds N] [--out FILE] [--samples FILE]
//        [--time-limit S] [--watchers N]
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "DoorBench.h"
#include "EchoFloor.h"
#include "PtyChild.h"
#include "Report.h"
#include "ShareCost.h"

namespace {

struct Options {
  std::string Door = PAWNSHOP_DEFAULT_DOOR;
  std::vector<int> NodeCounts{1, 10, 50};
  int Rounds = 20;
  long PeriodMs = 1000;
  long IdleSeconds = 60;  // a minute: a resting door wakes once in it
  std::string Out;
  std::string Samples;  // every round trip, for looking at the tails
  unsigned TimeLimit = 900;
  int Watchers = 0;  // per node, on its console socket
};

std::vector<int> ParseList(const std::string& text) {
  std::vector<int> v;
  std::stringstream s(text);
  std::string item;
  while (std::getline(s, item, ',')) v.push_back(std::stoi(item));
  return v;
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return false;
    std::string v = argv[++i];
    if (a == "--door") o.Door = v;
    else if (a == "--nodes") o.NodeCounts = ParseList(v);
    else if (a == "--rounds") o.Rounds = std::stoi(v);
    else if (a == "--period-ms") o.PeriodMs = std::stol(v);
    else if (a == "--idle-seconds") o.IdleSeconds = std::stol(v);
    else if (a == "--out") o.Out = v;
    else if (a == "--samples") o.Samples = v;
    else if (a == "--time-limit") o.TimeLimit = static_cast<unsigned>(std::stoul(v));
    else if (a == "--watchers") o.Watchers = std::stoi(v);
    else return false;
  }
  for (int k : o.NodeCounts)
    if (k < 1 || k > 99) return false;
  return o.Rounds > 0 && o.PeriodMs > 0 && o.IdleSeconds >= 10 && o.Watchers >= 0 && o.Watchers <= 4;
}

// What nproc says: the CPUs this process may run on (taskset narrows it).
long UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return sysconf(_SC_NPROCESSORS_ONLN);
  return CPU_COUNT(&set);
}

// The three load averages.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

std::string Now() {
  std::time_t t = std::time(nullptr);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
  return buf;
}

// One line per round trip: K, door or floor, line, sent at (ms), latency (ms).
bool WriteSamples(const std::string& path, const std::vector<NodeCountResult>& results) {
  std::ofstream out(path, std::ios::trunc);
  out << "# nodes kind line sent_ms latency_ms\n";
  auto put = [&](int k, const char* kind, const std::vector<PacedSample>& samples) {
    for (const auto& s : samples) out << k << ' ' << kind << ' ' << s.Line + 1 << ' ' << s.SentMs << ' ' << s.LatencyMs << '\n';
  };
  for (const auto& r : results) {
    put(r.Nodes, "door", r.Door.RedrawSamples);
    put(r.Nodes, "floor", r.Floor.PacedSamples);
  }
  return static_cast<bool>(out);
}

// Writes the report where asked, making its folder.
bool WriteReport(const std::string& path, const std::string& report) {
  std::filesystem::path out(path);
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
  std::ofstream file(out, std::ios::trunc);
  file << report;
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool parsed = false;
  try {
    parsed = Parse(argc, argv, o);
  } catch (const std::exception&) {
  }
  if (!parsed) {
    std::cerr << "usage: pawnshop-bench [--door PATH] [--nodes 1,10,50] [--rounds N] [--period-ms N]\n"
                 "                      [--idle-seconds N (>= 10)] [--out FILE] [--samples FILE]\n"
                 "                      [--time-limit SECONDS] [--watchers N (0..4)]\n";
    return 2;
  }
  if (access(o.Door.c_str(), X_OK) != 0) {
    std::cerr << "pawnshop-bench: no door program at " << o.Door << "\n";
    return 2;
  }
  o.Door = std::filesystem::absolute(o.Door).string();  // each door runs in its own folder
  ArmWatchdog(o.TimeLimit);
  auto began = BenchClock::now();
  std::string loadBefore = LoadAverage(), started = Now();

  PacedRun pace;
  pace.Rounds = o.Rounds;
  pace.Period = std::chrono::milliseconds(o.PeriodMs);
  std::vector<NodeCountResult> results;
  for (int k : o.NodeCounts) {
    NodeCountResult r;
    r.Nodes = k;
    std::cerr << "K=" << k << ": doors..." << std::flush;
    DoorBenchOptions d;
    d.Door = o.Door;
    d.Nodes = k;
    d.IdleWindow = std::chrono::seconds(o.IdleSeconds);
    d.Pace = pace;
    d.WatchersPerNode = o.Watchers;
    r.Door = MeasureDoors(d);
    std::cerr << " echo floor..." << std::flush;
    r.Floor = MeasureFloor(k, pace, 200);
    std::cerr << " done\n";
    results.push_back(std::move(r));
  }

  RunDescription run;
  // The report names the door as it was given, not this machine's folders.
  run.Door = std::filesystem::relative(o.Door).string();
  run.When = started;
  run.Cores = UsableCores();
  run.OnlineCores = sysconf(_SC_NPROCESSORS_ONLN);
  run.LoadBefore = loadBefore;
  run.LoadAfter = LoadAverage();
  run.Rounds = o.Rounds;
  run.PeriodMs = o.PeriodMs;
  run.IdleSeconds = o.IdleSeconds;
  run.WatchersPerNode = o.Watchers;
  run.TotalSeconds = std::chrono::duration<double>(BenchClock::now() - began).count();
  std::string report = FormatReport(run, results);
  if (o.Watchers > 0) {
    // What a screen that does change costs to send; 0 watchers is the door's check alone.
    report += "\n" + DescribeShareCost(MeasureShareCost(0, 2000)) + DescribeShareCost(MeasureShareCost(o.Watchers, 2000));
  }
  std::cout << report;
  if (!o.Out.empty() && !WriteReport(o.Out, report)) {
    std::cerr << "pawnshop-bench: cannot write " << o.Out << "\n";
    return 1;
  }
  if (!o.Samples.empty() && !WriteSamples(o.Samples, results)) {
    std::cerr << "pawnshop-bench: cannot write " << o.Samples << "\n";
    return 1;
  }
  for (const auto& r : results)
    if (!r.Door.Problem.empty()) return 1;
  return 0;
}
