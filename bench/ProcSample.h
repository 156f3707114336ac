#pragma once
// What the kernel has counted for one process: CPU time, write system
// calls, context switches and peak resident memory, read from /proc.
#include <sys/types.h>

#include <vector>

struct ProcSample {
  bool Ok = false;
  double RunSeconds = 0;    // on-CPU time from schedstat (ns); -1 when not kept
  double TickSeconds = 0;   // utime + stime from stat (clock ticks)
  long WriteCalls = -1;     // syscw from io; -1 when not readable
  long Wakeups = 0;         // voluntary context switches
  long PeakRssKiB = 0;      // VmHWM: shared library pages count in full
  long AnonKiB = 0;         // RssAnon: the process's own pages
  long PssKiB = -1;         // Pss: shared pages split among their users; -1 when not kept
};

ProcSample SampleProcess(pid_t pid);

// Differences over a window, for a set of processes sampled at its two ends.
struct ProcDelta {
  double RunSeconds = 0, TickSeconds = 0;
  long WriteCalls = 0, Wakeups = 0;
  bool HaveRun = true, HaveWriteCalls = true;
};
ProcDelta Difference(const ProcSample& before, const ProcSample& after);
std::vector<ProcSample> SampleAll(const std::vector<pid_t>& pids);

// The CPU time to trust: schedstat's when the kernel keeps it, else stat's.
double CpuSeconds(const ProcDelta& d);
