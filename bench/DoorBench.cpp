/*
 * Measures what running doors cost in start time, CPU, writes, bytes and memory. MeasureDoors
 * starts one door per node on a pseudo-terminal, brings them all to the menu, measures them idle,
 * then times menu redraws beside small comparison children under the same load. The results gather
 * in one DoorFigures that is passed through the steps. The idle step must come before the redraws,
 * which subtract its figures. A start that fails fills Problem, and both measurements are then
 * skipped.
 */
#include "DoorBench.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include "DoorFixture.h"
#include "EchoFloor.h"
#include "ProcSample.h"
#include "PtySpawn.h"
#include "Watchers.h"

using namespace std::chrono;

// The mark of a complete menu for the start, the redraw capture, the paced replies and WholeMenu.
// If the door's last menu line changes, this must change with it, or nodes will wait until their
// time-outs.
const char kMenuEnd[] = "eturn to VARN\r\n";

namespace {

// The ANSI request for the cursor position; the answer below reports row 1, column 1.
const char kProbe[] = "\x1b[6n";
const char kProbeAnswer[] = "\x1b[1;1R";
const char kIntroPrompt[] = "Press any key to continue";
// The credits take up to five seconds; a key lost before the door's wait
// began is sent again after this long.
constexpr auto kIntroResend = seconds(7);

// The values index the stuck counters in StartAll, so a new stage needs a counter there too.
enum class Stage { Probe, Intro, Credits, Menu };

struct Node {
  std::unique_ptr<PtyChild> Child;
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
    // PlayerNumber counts from 0 while nodes count from 1: node 1 gets 0, the first record written
    // below.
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
  // A text shorter than the tail is taken from its start; without the test the unsigned
  // subtraction would wrap.
  size_t from = bytes.size() > tail ? bytes.size() - tail : 0;
  for (size_t i = from; i < bytes.size(); ++i) {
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
  std::string& got = pump.Received(i);
  // These are separate tests, not else branches, because one read may bring both the probe and the
  // intro prompt, and no later bytes might come to trigger the second step.
  if (node.At == Stage::Probe && Has(got, kProbe)) {
    node.Child->Send(kProbeAnswer);
    node.At = Stage::Intro;
  }
  if (node.At == Stage::Intro && Has(got, kIntroPrompt)) {
    ProcSample s = SampleProcess(node.Child->Pid());
    // The finer run time is used when there is one; a negative value marks it as absent, and the
    // tick count stands in.
    f.StartCpuMs[i] = 1000.0 * (s.RunSeconds >= 0 ? s.RunSeconds : s.TickSeconds);
    f.StartWallMs[i] = Ms(BenchClock::now() - node.Spawned);
    // Cleared before the key goes out, so the menu is looked for only in what comes after the
    // intro.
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
  // A door whose line has closed counts as settled, so one that died does not hold the others
  // until the time-out.
  auto settled = [&] {
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].At != Stage::Menu && !pump.Closed(i)) return false;
    return true;
  };
  while (!settled() && BenchClock::now() < end) {
    // Runs in slices of at most 250 ms, so the resend check below gets its turn even when no node
    // sends anything.
    pump.RunUntil(
        std::min(end, BenchClock::now() + milliseconds(250)),
        [&](size_t i) { StepTowardsMenu(nodes[i], pump, i, f); }, settled);
    for (auto& n : nodes)
      if (n.At == Stage::Credits && BenchClock::now() - n.KeySent > kIntroResend) {
        // Restarts the wait, so the next resend is again a full interval away.
        n.KeySent = BenchClock::now();
        n.Child->Send(" ");
        ++f.IntroResends;
      }
  }
  if (f.AtMenu < f.Nodes) {
    // Nodes are counted by the stage they stopped in. The fourth counter, for those at the menu,
    // is not printed; nodes in Credits are reported as waiting for the menu.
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
        // The first stuck node's output is enough to show the trouble, and it keeps the message
        // short.
        break;
      }
  }
}

void MeasureIdle(std::vector<Node>& nodes, LinePump& pump, const DoorBenchOptions& o, DoorFigures& f) {
  pump.RunUntil(BenchClock::now() + seconds(1), [](size_t) {});  // let the last menus settle
  size_t bytesBefore = pump.TotalBytes();
  auto t0 = BenchClock::now();
  auto before = SampleAll(Pids(nodes));
  pump.RunUntil(t0 + o.IdleWindow, [](size_t) {});
  auto after = SampleAll(Pids(nodes));
  // The elapsed time is measured, not taken from the option, because sampling many processes takes
  // time as well and the rates below are divided by it.
  f.IdleSeconds = duration<double>(BenchClock::now() - t0).count();
  f.IdleBytes = pump.TotalBytes() - bytesBefore;
  for (size_t i = 0; i < nodes.size(); ++i) {
    ProcDelta d = Difference(before[i], after[i]);
    // One node without the figure turns the flag off for the whole run, as the nodes are reported
    // together.
    f.FineCpu = f.FineCpu && d.HaveRun;
    f.HaveWriteCalls = f.HaveWriteCalls && d.HaveWriteCalls;
    // CPU time as a share of the window: 0.05 s over 10 s is 0.5 percent.
    f.IdleCpuPercent.push_back(100.0 * CpuSeconds(d) / f.IdleSeconds);
    f.IdleTickPercent.push_back(100.0 * d.TickSeconds / f.IdleSeconds);
    f.IdleWakeupsPerSecond.push_back(static_cast<double>(d.Wakeups) / f.IdleSeconds);
    f.IdleWritesPerSecond.push_back(static_cast<double>(d.WriteCalls) / f.IdleSeconds);
    pump.Clear(i);
  }
}

// Looks for the title, an entry from the middle and the end, so a reply that lost a part holding
// one of them counts as garbled.
bool WholeMenu(const std::string& reply) {
  return Has(reply, "Tam's Pawn Shop") && Has(reply, "ook at inventory") && Has(reply, kMenuEnd);
}

// Echo, screen and wait children beside the doors, each keyed right after
// its door in the same schedule, so that all are measured under the same
// load. The rounds go in blocks, each its own ratio, to show how far the
// ratio moves within a run.
constexpr int kRatioBlocks = 5;
enum Kind : size_t { kDoor, kEcho, kScreen, kWait, kKinds };

Kind KindOf(size_t line) { return static_cast<Kind>(line % kKinds); }

// The floor children are kept node by node in kind order, without the doors.
size_t FloorIndex(size_t node, size_t kind) { return (kKinds - 1) * node + kind - 1; }

std::vector<PtyChild*> Interleave(std::vector<Node>& nodes, std::vector<std::unique_ptr<PtyChild>>& floors,
                                  const std::string& redraw) {
  std::vector<PtyChild*> lines;
  for (size_t i = 0; i < nodes.size(); ++i) {
    floors.push_back(StartEcho());
    floors.push_back(StartScreen(redraw));
    floors.push_back(StartWait(redraw));
    lines.push_back(nodes[i].Child.get());
    // The pointers go to the children themselves, not to slots of the vector, so they hold while
    // floors grows. floors keeps the ownership and must outlive the lines.
    for (size_t k = kEcho; k < kKinds; ++k) lines.push_back(floors[FloorIndex(i, k)].get());
  }
  return lines;
}

// One redraw of the first node, whole: the bytes the screen and wait children send.
std::string CaptureRedraw(std::vector<Node>& nodes, const DoorBenchOptions& o) {
  LinePump pump({nodes[0].Child.get()});
  pump.Line(0).Send(o.Pace.Key);
  pump.RunUntil(BenchClock::now() + seconds(5), [](size_t) {}, [&] { return Has(pump.Received(0), kMenuEnd); });
  pump.RunUntil(BenchClock::now() + milliseconds(200), [](size_t) {});  // what the same write still held
  return pump.Received(0);
}

// Every floor child answers once before it is timed.
void WarmUpFloors(LinePump& pump) {
  for (size_t i = 0; i < pump.Size(); ++i)
    if (KindOf(i) != kDoor) pump.Line(i).Send("w");
  auto answered = [&] {
    for (size_t i = 0; i < pump.Size(); ++i)
      if (KindOf(i) != kDoor && pump.Received(i).empty()) return false;
    return true;
  };
  // Waits at most five seconds for the slowest child; the short run after it picks up the rest of
  // replies that had only begun.
  pump.RunUntil(BenchClock::now() + seconds(5), [](size_t) {}, answered);
  pump.RunUntil(BenchClock::now() + milliseconds(100), [](size_t) {});
  // The warm-up replies are dropped here, or they could be taken for answers to the first timed
  // key.
  for (size_t i = 0; i < pump.Size(); ++i)
    if (KindOf(i) != kDoor) pump.Clear(i);
}

double CpuMs(const std::vector<ProcSample>& before, const std::vector<ProcSample>& after, size_t i) {
  return 1000.0 * CpuSeconds(Difference(before[i], after[i]));
}

// CPU and replies of one kind of line over a block or the whole run.
struct Tally {
  double Ms = 0;
  size_t Replies = 0;
  // Gives 0 when there were no replies, which AddBlockRatios then uses to leave the ratio out.
  double PerReply() const { return Replies > 0 ? Ms / static_cast<double>(Replies) : 0; }
  void Add(const Tally& t) {
    Ms += t.Ms;
    Replies += t.Replies;
  }
};

using Tallies = std::array<Tally, kKinds>;

// What the blocks of one redraw run add up to.
struct RedrawRun {
  Tallies Whole{};
  double Writes = 0;
  size_t FloorBytes = 0;
  std::vector<double> Latencies;
  // The start of the first block, to which the send times of all blocks are related.
  BenchClock::time_point First{};
};

struct CpuSamples {
  std::vector<ProcSample> Doors, Floors;
};

CpuSamples SampleLines(const std::vector<Node>& nodes, const std::vector<pid_t>& floorPids) {
  return {SampleAll(Pids(nodes)), SampleAll(floorPids)};
}

// Each kind's CPU over one block; a door's counted above its own idle.
void TallyCpu(const CpuSamples& before, const CpuSamples& after, double window, const DoorFigures& f,
              Tallies& block, RedrawRun& run) {
  for (size_t i = 0; i < before.Doors.size(); ++i) {
    ProcDelta d = Difference(before.Doors[i], after.Doors[i]);
    // The idle share is taken off for the length of the window: a door at 0.5 percent idle over 4
    // s loses 20 ms. The floor children below are counted in full.
    block[kDoor].Ms += 1000.0 * (CpuSeconds(d) - f.IdleCpuPercent[i] / 100.0 * window);
    run.Writes += static_cast<double>(d.WriteCalls) - f.IdleWritesPerSecond[i] * window;
    for (size_t k = kEcho; k < kKinds; ++k) block[k].Ms += CpuMs(before.Floors, after.Floors, FloorIndex(i, k));
  }
}

// Each kind's replies over one block; the doors' are timed and checked.
void TallyReplies(const PacedResult& r, DoorFigures& f, Tallies& block, RedrawRun& run) {
  for (size_t i = 0; i < static_cast<size_t>(f.Nodes); ++i) {
    f.Sent += r.LineSent[kKinds * i];
    f.Skipped += r.LineSkipped[kKinds * i];
    f.Lost += r.LineLost[kKinds * i];
  }
  for (size_t s = 0; s < r.Samples.size(); ++s) {
    PacedSample sample = r.Samples[s];
    const Kind kind = KindOf(sample.Line);
    ++block[kind].Replies;
    if (kind != kDoor) {
      // Kept so that FinishRedraws can take the floors' replies off the pump's total and leave the
      // doors' bytes.
      run.FloorBytes += r.Replies[s].size();
      continue;
    }
    sample.Line /= kKinds;
    sample.SentMs += Ms(r.Start - run.First);
    f.RedrawSamples.push_back(sample);
    run.Latencies.push_back(sample.LatencyMs);
    f.Garbled += WholeMenu(r.Replies[s]) ? 0 : 1;
  }
}

void AddBlockRatios(const Tallies& block, DoorFigures& f) {
  const std::pair<Kind, std::vector<double>*> floors[] = {
      {kEcho, &f.BlockRatios}, {kScreen, &f.ScreenBlockRatios}, {kWait, &f.WaitBlockRatios}};
  // Door cost divided by floor cost, so 0.6 ms against 0.2 ms gives 3. A block in which either
  // side has nothing to divide adds no ratio, so the lists may be shorter than the number of
  // blocks.
  for (const auto& [kind, ratios] : floors)
    if (block[kDoor].Replies > 0 && block[kind].PerReply() > 0)
      ratios->push_back(block[kDoor].PerReply() / block[kind].PerReply());
}

void FinishRedraws(const RedrawRun& run, size_t bytesSent, DoorFigures& f) {
  f.Redraw = Summarise(run.Latencies);
  if (run.Whole[kDoor].Replies > 0) {
    double done = static_cast<double>(run.Whole[kDoor].Replies);
    f.CpuPerRedrawMs = run.Whole[kDoor].PerReply();
    f.WritesPerRedraw = run.Writes / done;
    f.BytesPerRedraw = static_cast<double>(bytesSent - run.FloorBytes) / done;
  }
  f.EchoCpuPerReplyMs = run.Whole[kEcho].PerReply();
  f.ScreenCpuPerReplyMs = run.Whole[kScreen].PerReply();
  f.WaitCpuPerReplyMs = run.Whole[kWait].PerReply();
}

// A door's reply is the whole menu, as is a screen or wait child's; an
// echo child's is the key.
PacedRun RedrawPace(const PacedRun& pace) {
  PacedRun run = pace;
  const std::string key = run.Key;
  // The key is captured by value because the test is stored in the returned run and used after
  // this function has ended.
  run.Complete = [key](size_t i, const std::string& got) {
    return Has(got, KindOf(i) == kEcho ? key.c_str() : kMenuEnd);
  };
  return run;
}

// What the redraws cost above what the same nodes cost sitting idle.
void MeasureRedraws(std::vector<Node>& nodes, const DoorBenchOptions& o, DoorFigures& f) {
  // Taken before the floor children start, because the screen and wait children are given these
  // bytes to send.
  const std::string redraw = CaptureRedraw(nodes, o);
  f.ScreenReplyBytes = redraw.size();
  std::vector<std::unique_ptr<PtyChild>> floors;
  LinePump pump(Interleave(nodes, floors, redraw));
  // Filled in the order of floors, so that FloorIndex also finds a child's CPU sample.
  std::vector<pid_t> floorPids;
  std::vector<PtyChild*> floorLines;
  for (const auto& e : floors) {
    floorPids.push_back(e->Pid());
    floorLines.push_back(e.get());
  }
  WarmUpFloors(pump);
  const PacedRun paced = RedrawPace(o.Pace);
  // No more blocks than rounds, so none is empty; with 0 rounds the loop, and the division in it,
  // is not reached.
  const int blocks = std::min(kRatioBlocks, paced.Rounds);
  RedrawRun run;
  const size_t bytesBefore = pump.TotalBytes();
  for (int b = 0; b < blocks; ++b) {
    PacedRun block = paced;
    // The remainder goes to the first blocks, one round each: 12 rounds in 5 blocks make 3, 3, 2,
    // 2, 2.
    block.Rounds = paced.Rounds / blocks + (b < paced.Rounds % blocks ? 1 : 0);
    CpuSamples before = SampleLines(nodes, floorPids);
    PacedResult r = RunPaced(pump, block);
    // After the last block, lets trailing output come in before the final CPU sample and the byte
    // count.
    if (b + 1 == blocks) pump.RunUntil(BenchClock::now() + milliseconds(300), [](size_t) {});
    CpuSamples after = SampleLines(nodes, floorPids);
    // Reaches up to the second sample, so the idle share taken off also covers the wait above.
    double window = duration<double>(BenchClock::now() - r.Start).count();
    if (b == 0) run.First = r.Start;
    Tallies tally{};
    TallyCpu(before, after, window, f, tally, run);
    TallyReplies(r, f, tally, run);
    AddBlockRatios(tally, f);
    for (size_t k = 0; k < kKinds; ++k) run.Whole[k].Add(tally[k]);
  }
  FinishRedraws(run, pump.TotalBytes() - bytesBefore, f);
  StopAll(floorLines, milliseconds(2000));
}

}  // namespace

DoorFigures MeasureDoors(const DoorBenchOptions& o) {
  DoorFigures f;
  f.Nodes = o.Nodes;
  // Sized in advance because the start step writes these by node index, in whatever order the
  // nodes get there.
  f.StartCpuMs.assign(o.Nodes, 0);
  f.StartWallMs.assign(o.Nodes, 0);
  DoorFixture fixture;
  PrepareNodes(fixture, o.Nodes);
  std::vector<Node> nodes(o.Nodes);
  std::vector<PtyChild*> lines;
  for (int n = 0; n < o.Nodes; ++n) {
    // Noted before the child is created, so the start time includes creating the process.
    nodes[n].Spawned = BenchClock::now();
    nodes[n].Child = std::make_unique<PtyChild>(
        [&] { ExecProgram(o.Door, fixture.Args(n + 1), fixture.Root); });
    lines.push_back(nodes[n].Child.get());
  }
  LinePump pump(lines);
  StartAll(nodes, pump, o, f);
  std::optional<Watchers> watchers;
  // Watchers join only after every node has reached the menu, so they do not weigh on the start
  // figures but do on the idle and redraw ones.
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
  // Must come before the doors are stopped, as an ended process has no memory figures to read. It
  // is also done when the start failed.
  for (const auto& s : SampleAll(Pids(nodes))) {
    f.PeakRssKiB.push_back(s.PeakRssKiB);
    f.AnonKiB.push_back(s.AnonKiB);
    f.PssKiB.push_back(s.PssKiB);
  }
  StopAll(lines, seconds(3));
  return f;
}
