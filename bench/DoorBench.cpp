/*
 * Starts one door process per node on its own pty, walks each to its menu by answering what it
 * prints, then measures CPU, writes and latency at rest and under paced keys. MeasureDoors runs
 * the phases in order over one set of nodes: the idle figures must exist before MeasureRedraws,
 * which subtracts them. StartAll and MeasureIdle share one LinePump, while MeasureRedraws builds
 * its own over doors and echo children. A non-empty Problem skips both measuring phases, but
 * memory is still sampled and the doors are still stopped.
 */
#include "DoorBench.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "DoorFixture.h"
#include "EchoFloor.h"
#include "ProcSample.h"
#include "PtySpawn.h"
#include "Watchers.h"

using namespace std::chrono;

// The match starts at the second letter, so it does not depend on how the door sends the first.
// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this file.
const char kMenuEnd[] = "eturn to VARN\r\n";

namespace {

// The ANSI request for the cursor position; the answer reports row 1, column 1, as a terminal
// would.
const char kProbe[] = "\x1b[6n";
const char kProbeAnswer[] = "\x1b[1;1R";
const char kIntroPrompt[] = "Press any key to continue";
// The credits take up to five seconds; a key lost before the door's wait
// began is sent again after this long.
constexpr auto kIntroResend = seconds(7);

// The values index stuck[] in StartAll, so adding or reordering stages means changing that table
// and its message too.
enum class Stage { Probe, Intro, Credits, Menu };

struct Node {
  std::unique_ptr<PtyChild> Child;
  // KeySent means something only from Credits on; Spawned is set before the child is created.
  Stage At = Stage::Probe;
  BenchClock::time_point Spawned, KeySent;
};

// Node n is played by record n, an ANSI caller on the FOSSIL line.
void PrepareNodes(DoorFixture& fixture, int nodes) {
  std::vector<PlayerRecord> players;
  for (int n = 1; n <= nodes; ++n) {
    std::string name = "Bencher" + std::to_string(n);
    players.push_back(DoorFixture::MakePlayer(name, "Bench Caller " + std::to_string(n)));
    DropFileSetup drop;
    // Nodes count from 1 but player numbers from 0: node 3 gets PlayerNumber 2, its player's index
    // in the vector.
    drop.PlayerNumber = n - 1;
    drop.PlayerName = name;
    fixture.WriteConfig(n);
    fixture.WriteDropFile(drop, n);
  }
  fixture.WritePlayers(players);
}

bool Has(const std::string& text, const char* needle) { return text.find(needle) != std::string::npos; }

// The tail of what a node sent, control bytes shown as \xNN.
std::string Printable(const std::string& bytes, size_t tail) {
  std::string out;
  // The test keeps the unsigned subtraction from wrapping: 200 bytes with a tail of 160 start at
  // 40, 90 bytes start at 0.
  size_t from = bytes.size() > tail ? bytes.size() - tail : 0;
  for (size_t i = from; i < bytes.size(); ++i) {
    // Through a plain char, bytes above 127 could turn negative and print as more than two hex
    // digits.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out.empty() ? "(nothing)" : out;
}

double Ms(BenchClock::duration d) { return duration<double, std::milli>(d).count(); }

std::vector<pid_t> Pids(const std::vector<Node>& nodes) {
  std::vector<pid_t> pids;
  for (const auto& n : nodes) pids.push_back(n.Child->Pid());
  return pids;
}

// Moves one node along probe -> intro -> credits -> menu as its bytes come.
void StepTowardsMenu(Node& node, LinePump& pump, size_t i, DoorFigures& f) {
  // The steps are not chained with else, so probe and intro prompt arriving in one read are both
  // handled in one call. got refers to the pump's own buffer, so the Clear after the intro empties
  // it too, and only bytes read after that can match the menu.
  std::string& got = pump.Received(i);
  if (node.At == Stage::Probe && Has(got, kProbe)) {
    node.Child->Send(kProbeAnswer);
    node.At = Stage::Intro;
  }
  if (node.At == Stage::Intro && Has(got, kIntroPrompt)) {
    ProcSample s = SampleProcess(node.Child->Pid());
    // RunSeconds is negative when schedstat is not kept; the coarser tick count then stands in.
    f.StartCpuMs[i] = 1000.0 * (s.RunSeconds >= 0 ? s.RunSeconds : s.TickSeconds);
    f.StartWallMs[i] = Ms(BenchClock::now() - node.Spawned);
    pump.Clear(i);
    node.KeySent = BenchClock::now();
    node.Child->Send(" ");
    node.At = Stage::Credits;
  }
  if (node.At == Stage::Credits && Has(got, kMenuEnd)) {
    node.At = Stage::Menu;
    ++f.AtMenu;
    pump.Clear(i);
  }
}

void StartAll(std::vector<Node>& nodes, LinePump& pump, const DoorBenchOptions& o, DoorFigures& f) {
  auto end = BenchClock::now() + o.StartTimeout;
  // A closed line counts as settled, so a door that ended early does not hold the others until the
  // time-out.
  auto settled = [&] {
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].At != Stage::Menu && !pump.Closed(i)) return false;
    return true;
  };
  while (!settled() && BenchClock::now() < end) {
    // RunUntil does not return while lines are silent, so the wait is cut into slices of at most
    // 250 ms; between them the loop can look for intro keys to resend.
    pump.RunUntil(
        std::min(end, BenchClock::now() + milliseconds(250)),
        [&](size_t i) { StepTowardsMenu(nodes[i], pump, i, f); }, settled);
    for (auto& n : nodes)
      if (n.At == Stage::Credits && BenchClock::now() - n.KeySent > kIntroResend) {
        // Restarting the clock spaces further resends by the full kIntroResend again.
        n.KeySent = BenchClock::now();
        n.Child->Send(" ");
        ++f.IntroResends;
      }
  }
  if (f.AtMenu < f.Nodes) {
    // Index 2 is Credits, reported as waiting for the menu. A closed line counts in ended as well
    // as under its stage, so the numbers can add up to more than the nodes missing.
    int stuck[4] = {0, 0, 0, 0}, ended = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
      ++stuck[static_cast<int>(nodes[i].At)];
      ended += pump.Closed(i) ? 1 : 0;
    }
    f.Problem = std::to_string(f.Nodes - f.AtMenu) + " of " + std::to_string(f.Nodes) +
                " nodes did not reach the menu (waiting for probe " + std::to_string(stuck[0]) + ", intro " +
                std::to_string(stuck[1]) + ", menu " + std::to_string(stuck[2]) + "; " + std::to_string(ended) +
                " doors ended)";
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].At != Stage::Menu) {
        f.Problem += "; node " + std::to_string(i + 1) + " last sent: " + Printable(pump.Received(i), 160);
        break;
      }
  }
}

void MeasureIdle(std::vector<Node>& nodes, LinePump& pump, const DoorBenchOptions& o, DoorFigures& f) {
  pump.RunUntil(BenchClock::now() + seconds(1), [](size_t) {});  // let the last menus settle
  // TotalBytes keeps counting across Clear, so the idle traffic has to be taken as a difference.
  size_t bytesBefore = pump.TotalBytes();
  auto t0 = BenchClock::now();
  auto before = SampleAll(Pids(nodes));
  pump.RunUntil(t0 + o.IdleWindow, [](size_t) {});
  auto after = SampleAll(Pids(nodes));
  // The real length of the window, sampling included, divides the counts below, not the length
  // asked for.
  f.IdleSeconds = duration<double>(BenchClock::now() - t0).count();
  f.IdleBytes = pump.TotalBytes() - bytesBefore;
  for (size_t i = 0; i < nodes.size(); ++i) {
    ProcDelta d = Difference(before[i], after[i]);
    // One node without the figure turns the flag off for the whole run.
    f.FineCpu = f.FineCpu && d.HaveRun;
    f.HaveWriteCalls = f.HaveWriteCalls && d.HaveWriteCalls;
    // 0.02 CPU seconds over a 10 second window make 0.2 percent.
    f.IdleCpuPercent.push_back(100.0 * CpuSeconds(d) / f.IdleSeconds);
    f.IdleTickPercent.push_back(100.0 * d.TickSeconds / f.IdleSeconds);
    f.IdleWakeupsPerSecond.push_back(static_cast<double>(d.Wakeups) / f.IdleSeconds);
    f.IdleWritesPerSecond.push_back(static_cast<double>(d.WriteCalls) / f.IdleSeconds);
    pump.Clear(i);
  }
}

bool WholeMenu(const std::string& reply) {
  // A complete reply already holds kMenuEnd; the two other strings show whether earlier parts of
  // the menu arrived intact.
  return Has(reply, "Tam's Pawn Shop") && Has(reply, "ook at inventory") && Has(reply, kMenuEnd);
}

// Echo children beside the doors, each keyed right after its door in the
// same schedule, so both are measured under the same load. The rounds go in
// blocks, each its own ratio, to show how far the ratio moves within a run.
constexpr int kRatioBlocks = 5;

std::vector<PtyChild*> Interleave(std::vector<Node>& nodes, std::vector<std::unique_ptr<PtyChild>>& echoes) {
  std::vector<PtyChild*> lines;
  for (auto& n : nodes) {
    lines.push_back(n.Child.get());
    echoes.push_back(StartEcho());
    lines.push_back(echoes.back().get());
  }
  return lines;
}

bool IsDoor(size_t line) { return line % 2 == 0; }

// Every echo answers once before it is timed.
void WarmUpEchoes(LinePump& pump) {
  for (size_t i = 1; i < pump.Size(); i += 2) pump.Line(i).Send("w");
  auto answered = [&] {
    for (size_t i = 1; i < pump.Size(); i += 2)
      if (!Has(pump.Received(i), "w")) return false;
    return true;
  };
  // The wait is bounded: after five seconds the rounds go ahead whether or not each echo has
  // answered.
  pump.RunUntil(BenchClock::now() + seconds(5), [](size_t) {}, answered);
  for (size_t i = 1; i < pump.Size(); i += 2) pump.Clear(i);
}

double CpuMs(const std::vector<ProcSample>& before, const std::vector<ProcSample>& after, size_t i) {
  return 1000.0 * CpuSeconds(Difference(before[i], after[i]));
}

// What the redraws cost above what the same nodes cost sitting idle.
void MeasureRedraws(std::vector<Node>& nodes, const DoorBenchOptions& o, DoorFigures& f) {
  std::vector<std::unique_ptr<PtyChild>> echoes;
  // This pump reads the same door ptys as the caller's, so the caller's must not run meanwhile or
  // it would take replies away. Constructing it also fills echoes, which the pid loop below needs.
  LinePump pump(Interleave(nodes, echoes));
  std::vector<pid_t> echoPids;
  for (const auto& e : echoes) echoPids.push_back(e->Pid());
  WarmUpEchoes(pump);
  PacedRun run = o.Pace;
  const std::string key = run.Key;
  // A door's reply is complete at the end of its menu, an echo's as soon as the key comes back.
  run.Complete = [key](size_t i, const std::string& got) { return Has(got, IsDoor(i) ? kMenuEnd : key.c_str()); };
  // Fewer rounds than blocks give one round per block; no rounds give no blocks, and the figures
  // stay zero.
  const int blocks = std::min(kRatioBlocks, run.Rounds);
  std::vector<double> latencies;
  double doorMs = 0, echoMs = 0, writes = 0;
  size_t redraws = 0, replies = 0, echoBytes = 0;
  size_t bytesBefore = pump.TotalBytes();
  BenchClock::time_point first{};
  for (int b = 0; b < blocks; ++b) {
    PacedRun block = run;
    // The first blocks take the remainder: 22 rounds in 5 blocks run as 5, 5, 4, 4, 4.
    block.Rounds = run.Rounds / blocks + (b < run.Rounds % blocks ? 1 : 0);
    auto doorsBefore = SampleAll(Pids(nodes)), echoBefore = SampleAll(echoPids);
    PacedResult r = RunPaced(pump, block);
    // Lets bytes that follow the last menu's end arrive before the final sample and the byte total
    // are taken.
    if (b + 1 == blocks) pump.RunUntil(BenchClock::now() + milliseconds(300), [](size_t) {});
    auto doorsAfter = SampleAll(Pids(nodes)), echoAfter = SampleAll(echoPids);
    double window = duration<double>(BenchClock::now() - r.Start).count();
    if (b == 0) first = r.Start;

    double blockDoorMs = 0, blockEchoMs = 0;
    size_t blockRedraws = 0, blockReplies = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
      ProcDelta d = Difference(doorsBefore[i], doorsAfter[i]);
      // Takes off what the node would have used anyway: at 2 percent idle, a 5 second window
      // accounts for 100 ms, so a door that used 0.4 s adds 300 ms.
      blockDoorMs += 1000.0 * (CpuSeconds(d) - f.IdleCpuPercent[i] / 100.0 * window);
      writes += static_cast<double>(d.WriteCalls) - f.IdleWritesPerSecond[i] * window;
      blockEchoMs += CpuMs(echoBefore, echoAfter, i);
      // Only the doors' lines count here; keys sent, skipped or lost on echo lines are not
      // reported.
      f.Sent += r.LineSent[2 * i];
      f.Skipped += r.LineSkipped[2 * i];
      f.Lost += r.LineLost[2 * i];
    }
    for (size_t s = 0; s < r.Samples.size(); ++s) {
      // Samples and Replies are filled together in RunPaced, so index s means the same round trip
      // in both.
      PacedSample sample = r.Samples[s];
      if (!IsDoor(sample.Line)) {
        ++blockReplies;
        echoBytes += r.Replies[s].size();
        continue;
      }
      sample.Line /= 2;
      // SentMs counts from its own block's start; the shift puts all blocks on one time axis. A
      // key 200 ms into a block that began 8 s after the first becomes 8200.
      sample.SentMs += Ms(r.Start - first);
      f.RedrawSamples.push_back(sample);
      latencies.push_back(sample.LatencyMs);
      f.Garbled += WholeMenu(r.Replies[s]) ? 0 : 1;
      ++blockRedraws;
    }
    // A block lacking redraws, replies or measurable echo CPU adds no ratio, so BlockRatios can be
    // shorter than the number of blocks. 30 ms over 10 redraws against 1 ms over 10 replies gives
    // 30.
    if (blockRedraws > 0 && blockReplies > 0 && blockEchoMs > 0)
      f.BlockRatios.push_back((blockDoorMs / static_cast<double>(blockRedraws)) /
                              (blockEchoMs / static_cast<double>(blockReplies)));
    doorMs += blockDoorMs;
    echoMs += blockEchoMs;
    redraws += blockRedraws;
    replies += blockReplies;
  }
  f.Redraw = Summarise(latencies);
  if (redraws > 0) {
    double done = static_cast<double>(redraws);
    f.CpuPerRedrawMs = doorMs / done;
    f.WritesPerRedraw = writes / done;
    f.BytesPerRedraw = static_cast<double>(pump.TotalBytes() - bytesBefore - echoBytes) / done;
  }
  if (replies > 0) f.EchoCpuPerReplyMs = echoMs / static_cast<double>(replies);
  std::vector<PtyChild*> echoLines;
  for (const auto& e : echoes) echoLines.push_back(e.get());
  // Only the echoes stop here; the doors must live on for the memory sample in MeasureDoors.
  StopAll(echoLines, milliseconds(2000));
}

}  // namespace

DoorFigures MeasureDoors(const DoorBenchOptions& o) {
  DoorFigures f;
  f.Nodes = o.Nodes;
  // Sized up front because StepTowardsMenu writes by index; a node that never shows the intro
  // prompt keeps 0.
  f.StartCpuMs.assign(o.Nodes, 0);
  f.StartWallMs.assign(o.Nodes, 0);
  // Declared before nodes, so it is destroyed after the doors that use its files.
  DoorFixture fixture;
  PrepareNodes(fixture, o.Nodes);
  std::vector<Node> nodes(o.Nodes);
  std::vector<PtyChild*> lines;
  for (int n = 0; n < o.Nodes; ++n) {
    // Taken before the fork, so StartWallMs includes creating the pty and the process.
    nodes[n].Spawned = BenchClock::now();
    nodes[n].Child = std::make_unique<PtyChild>(
        [&] { ExecProgram(o.Door, fixture.Args(n + 1), fixture.Root); });
    lines.push_back(nodes[n].Child.get());
  }
  LinePump pump(lines);
  StartAll(nodes, pump, o, f);
  std::optional<Watchers> watchers;
  if (f.Problem.empty() && o.WatchersPerNode > 0) {
    watchers.emplace(fixture.DoorDir, o.Nodes, o.WatchersPerNode);
    f.WatchersConnected = watchers->Connected();
  }
  if (f.Problem.empty()) {
    MeasureIdle(nodes, pump, o, f);
    MeasureRedraws(nodes, o, f);
  }
  if (watchers) {
    f.WatchersAttached = watchers->Attached();
    f.WatchedBytes = watchers->Bytes();
  }
  // Has to come before StopAll, since /proc gives no memory figures for a process that has ended.
  for (const auto& s : SampleAll(Pids(nodes))) {
    f.PeakRssKiB.push_back(s.PeakRssKiB);
    f.AnonKiB.push_back(s.AnonKiB);
    f.PssKiB.push_back(s.PssKiB);
  }
  StopAll(lines, seconds(3));
  return f;
}
