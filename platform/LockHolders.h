#pragma once
// Who holds a flock(2) on a file, as the kernel lists it in /proc/locks:
// the sysop's tool tells the door that claimed a node from a process that
// only serves a socket under the node's name.
#include <sys/types.h>

#include <string>
#include <vector>

// The processes holding a flock on the file at `path`; none when it cannot
// be told (no such file, no /proc).
std::vector<pid_t> FlockHolders(const std::string& path);
