#include "EchoFloor.h"

#include <termios.h>
#include <unistd.h>

#include <memory>

#include "ProcSample.h"

using namespace std::chrono;

namespace {

// The tiny child: raw line, every read answered in one write, with the
// bytes read (echo) or with a fixed reply.
[[noreturn]] void RawAnswer(const std::string* reply) {
  termios t{};
  if (tcgetattr(0, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(0, TCSANOW, &t);
  }
  char buf[256];
  for (;;) {
    ssize_t n = read(0, buf, sizeof buf);
    if (n <= 0) _exit(0);
    const char* out = reply ? reply->data() : buf;
    auto length = static_cast<ssize_t>(reply ? reply->size() : static_cast<size_t>(n));
    if (write(1, out, static_cast<size_t>(length)) != length) _exit(0);
  }
}

bool Echoed(const std::string& key, const std::string& received) {
  return received.find(key) != std::string::npos;
}

// Waits until every echo child answers once, so none is timed while starting.
bool WarmUp(LinePump& pump) {
  std::vector<bool> done(pump.Size(), false);
  size_t left = pump.Size();
  for (size_t i = 0; i < pump.Size(); ++i) pump.Line(i).Send("w");
  pump.RunUntil(
      BenchClock::now() + seconds(10),
      [&](size_t i) {
        if (!done[i] && Echoed("w", pump.Received(i))) {
          done[i] = true;
          --left;
        }
      },
      [&] { return left == 0; });
  for (size_t i = 0; i < pump.Size(); ++i) pump.Clear(i);
  return left == 0;
}

std::vector<double> BackToBack(LinePump& pump, int trips) {
  std::vector<double> ms;
  for (int t = 0; t < trips; ++t) {
    pump.Clear(0);
    auto sent = BenchClock::now();
    pump.Line(0).Send("y");
    bool got = false;
    pump.RunUntil(
        sent + seconds(2), [&](size_t i) { got = got || (i == 0 && Echoed("y", pump.Received(0))); },
        [&] { return got; });
    if (got) ms.push_back(duration<double, std::milli>(BenchClock::now() - sent).count());
  }
  return ms;
}

}  // namespace

std::unique_ptr<PtyChild> StartEcho() { return std::make_unique<PtyChild>([] { RawAnswer(nullptr); }); }

std::unique_ptr<PtyChild> StartScreen(const std::string& reply) {
  return std::make_unique<PtyChild>([&reply] { RawAnswer(&reply); });
}

FloorFigures MeasureFloor(int nodes, const PacedRun& pace, int backToBackTrips) {
  std::vector<std::unique_ptr<PtyChild>> children;
  std::vector<PtyChild*> lines;
  for (int n = 0; n < nodes; ++n) {
    children.push_back(StartEcho());
    lines.push_back(children.back().get());
  }
  LinePump pump(lines);
  FloorFigures f;
  if (WarmUp(pump)) {
    PacedRun run = pace;
    run.Complete = [&](size_t, const std::string& received) { return Echoed(run.Key, received); };
    std::vector<pid_t> pids;
    for (const auto& child : children) pids.push_back(child->Pid());
    auto before = SampleAll(pids);
    PacedResult r = RunPaced(pump, run);
    auto after = SampleAll(pids);
    double cpu = 0;
    for (size_t i = 0; i < pids.size(); ++i) cpu += CpuSeconds(Difference(before[i], after[i]));
    if (!r.LatencyMs.empty()) f.CpuPerReplyMs = 1000.0 * cpu / static_cast<double>(r.LatencyMs.size());
    f.Paced = Summarise(r.LatencyMs);
    f.PacedSamples = r.Samples;
    f.Lost = r.Lost;
    f.Skipped = r.Skipped;
    f.BackToBack = Summarise(BackToBack(pump, backToBackTrips));
  } else {
    f.Lost = -1;
  }
  StopAll(lines, milliseconds(2000));
  return f;
}
