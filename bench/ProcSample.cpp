/*
 * Collects one process's counters from several /proc files and turns two such samples into the
 * change between them. Figures that cannot be read become -1 or zero instead of errors, and the
 * Have flags of ProcDelta tell a missing count from a real zero.
 */
#include "ProcSample.h"

#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

std::string ReadProc(pid_t pid, const char* name) {
  // A file that cannot be opened yields an empty string, which leads callers to their missing
  // values.
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// "key: value" lines of status and io.
long FieldOf(const std::string& text, const std::string& key, long missing) {
  // The key must begin a line, so voluntary_ctxt_switches is not matched inside
  // nonvoluntary_ctxt_switches. stol skips the blanks and stops at the unit: "VmHWM:  5120 kB"
  // gives 5120.
  size_t at = text.find(key + ":");
  if (at != std::string::npos && (at == 0 || text[at - 1] == '\n'))
    return std::stol(text.substr(at + key.size() + 1));
  return missing;
}

}  // namespace

ProcSample SampleProcess(pid_t pid) {
  ProcSample s;
  std::string stat = ReadProc(pid, "stat");
  // The command name may itself hold blanks and parentheses, so the last one marks its end.
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return s;
  // Fields after the command name start at field 3 (state); utime is 14.
  std::istringstream fields(stat.substr(close + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int n = 3; n <= 15 && fields >> f; ++n) {
    if (n == 14) utime = std::stol(f);
    if (n == 15) stime = std::stol(f);
  }
  // 150 ticks at 100 per second make 1.5 s.
  s.TickSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));

  std::istringstream sched(ReadProc(pid, "schedstat"));
  long long ns = -1;
  if (!(sched >> ns)) ns = -1;
  s.RunSeconds = ns < 0 ? -1 : static_cast<double>(ns) / 1e9;

  s.WriteCalls = FieldOf(ReadProc(pid, "io"), "syscw", -1);
  std::string status = ReadProc(pid, "status");
  s.Wakeups = FieldOf(status, "voluntary_ctxt_switches", 0);
  s.PeakRssKiB = FieldOf(status, "VmHWM", 0);
  s.AnonKiB = FieldOf(status, "RssAnon", 0);
  s.PssKiB = FieldOf(ReadProc(pid, "smaps_rollup"), "Pss", -1);
  s.Ok = true;
  return s;
}

ProcDelta Difference(const ProcSample& before, const ProcSample& after) {
  ProcDelta d;
  // Both ends need the figure; subtracting a -1 would pass for a real change.
  d.HaveRun = before.RunSeconds >= 0 && after.RunSeconds >= 0;
  d.HaveWriteCalls = before.WriteCalls >= 0 && after.WriteCalls >= 0;
  d.RunSeconds = d.HaveRun ? after.RunSeconds - before.RunSeconds : 0;
  d.TickSeconds = after.TickSeconds - before.TickSeconds;
  d.WriteCalls = d.HaveWriteCalls ? after.WriteCalls - before.WriteCalls : 0;
  d.Wakeups = after.Wakeups - before.Wakeups;
  return d;
}

std::vector<ProcSample> SampleAll(const std::vector<pid_t>& pids) {
  std::vector<ProcSample> all;
  all.reserve(pids.size());
  for (pid_t p : pids) all.push_back(SampleProcess(p));
  return all;
}

double CpuSeconds(const ProcDelta& d) { return d.HaveRun ? d.RunSeconds : d.TickSeconds; }
