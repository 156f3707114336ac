#include "EchoFloor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "ProcSample.h"

using namespace std::chrono;

namespace {

void MakeRaw() {
  termios t{};
  if (tcgetattr(0, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(0, TCSANOW, &t);
  }
}

// One write of the bytes read (echo) or of the fixed reply; the child ends
// when the line is gone.
void Answer(const std::string* reply, const char* got, ssize_t n) {
  if (n <= 0) _exit(0);
  const char* out = reply ? reply->data() : got;
  auto length = static_cast<ssize_t>(reply ? reply->size() : static_cast<size_t>(n));
  if (write(1, out, static_cast<size_t>(length)) != length) _exit(0);
}

// The tiny child: raw line, every blocking read answered in one write.
[[noreturn]] void RawAnswer(const std::string* reply) {
  MakeRaw();
  char buf[256];
  for (;;) {
    ssize_t n = read(0, buf, sizeof buf);
    Answer(reply, buf, n);
  }
}

// What the door sleeps on: its termination pipe, the line, the absent local
// keyboard and its console's listening socket. Both pipe ends and the
// socket stay open, so none of them ever polls as ready or hung up.
struct WaitSet {
  pollfd Fds[4]{};
};

// An abstract address the kernel picks (autobind), so nothing is left on disk
// and no two children clash.
int ListeningSocket() {
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(sa_family_t)) != 0 || listen(s, 4) != 0)
    _exit(0);
  return s;
}

WaitSet OpenWaitSet() {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) _exit(0);
  WaitSet w;
  const int fds[4] = {pipeFds[0], 0, -1, ListeningSocket()};
  for (int i = 0; i < 4; ++i) w.Fds[i] = {fds[i], POLLIN, 0};
  return w;
}

// A key as the door takes it: the poll with the door's longest time-out,
// then the read. A wake with nothing to read sleeps again.
ssize_t WaitedRead(WaitSet& w, char* buf, size_t size) {
  for (;;) {
    if (poll(w.Fds, 4, 60000) < 0) return -1;
    ssize_t n = read(0, buf, size);
    if (n >= 0 || errno != EAGAIN) return n;
  }
}

// The door's drain of type-ahead after the key: one read that finds the
// line empty.
void DrainTypeAhead() {
  char rest[256];
  while (read(0, rest, sizeof rest) > 0) {
  }
}

// The wait floor: the screen floor's reply, reached through the door's own
// system calls per key, in its order (poll, read, the drain's read, write).
[[noreturn]] void WaitAnswer(const std::string& reply) {
  MakeRaw();
  if (fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK) != 0) _exit(0);
  WaitSet w = OpenWaitSet();
  char buf[256];
  for (;;) {
    ssize_t n = WaitedRead(w, buf, sizeof buf);
    if (n > 0) DrainTypeAhead();
    Answer(&reply, buf, n);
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
        // The buffer keeps its "w" until the Clear below, so done stops a line from being counted
        // twice.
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
    // Removes the previous answer, which would otherwise match at once. A trip without an answer
    // in two seconds adds no sample.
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

std::unique_ptr<PtyChild> StartWait(const std::string& reply) {
  return std::make_unique<PtyChild>([&reply] { WaitAnswer(reply); });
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
    // 0.002 CPU seconds over 40 replies make 0.05 ms each.
    if (!r.LatencyMs.empty()) f.CpuPerReplyMs = 1000.0 * cpu / static_cast<double>(r.LatencyMs.size());
    f.Paced = Summarise(r.LatencyMs);
    f.PacedSamples = r.Samples;
    f.Lost = r.Lost;
    f.Skipped = r.Skipped;
    f.BackToBack = Summarise(BackToBack(pump, backToBackTrips));
  } else {
    // Marks a run that was not measured because the warm-up failed; the other figures stay at
    // zero.
    f.Lost = -1;
  }
  StopAll(lines, milliseconds(2000));
  return f;
}
