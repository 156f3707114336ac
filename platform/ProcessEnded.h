#pragma once
// Whether the process that left a file of its own behind is gone: only then
// may another door remove it. One that still runs, or that we may not
// signal, may still use it.
#include <signal.h>
#include <sys/types.h>

#include <cerrno>

inline bool ProcessHasEnded(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }
