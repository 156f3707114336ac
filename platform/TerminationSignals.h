#pragma once
// SIGHUP, SIGTERM and SIGINT end the visit the way a lost carrier does: the
// handler only sets a flag and wakes the waits through a self-pipe; the
// program acts on it between two steps. SIGPIPE is ignored, so a closed line
// is an error of write(2) and never the end of the process; SIGXFSZ too, so
// a file-size limit is a full disk (EFBIG). A crash, or any other signal that
// would end the process, first gives the terminals their modes back, then
// takes its usual course.

// Idempotent. Installs the handlers and creates the self-pipe.
void InstallTerminationSignals();
// True once a termination signal has arrived (sticky).
bool TerminationSignalled();
// Readable once a termination signal has arrived; -1 before installation.
int TerminationWakeFd();
