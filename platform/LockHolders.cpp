/*
 * Finds who holds a flock on a file by matching its device and inode from stat against the lines
 * of /proc/locks; a failed stat gives an empty list.
 */
#include "platform/LockHolders.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>

std::vector<pid_t> FlockHolders(const std::string& path) {
  std::vector<pid_t> holders;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return holders;
  std::ifstream locks("/proc/locks");
  std::string line;
  // "1: FLOCK  ADVISORY  WRITE 1234 08:02:131090 0 EOF"; a waiter's line
  // has "->" after its number and does not hold the lock.
  while (std::getline(locks, line)) {
    char kind[16] = {};
    int pid = 0;
    unsigned major = 0, minor = 0;
    unsigned long inode = 0;
    if (line.find("->") != std::string::npos) continue;
    if (std::sscanf(line.c_str(), "%*d: %15s %*s %*s %d %x:%x:%lu", kind, &pid, &major, &minor, &inode) != 5)
      continue;
    // Inode numbers repeat across devices, so both must match: 08:02:131090 is major 8, minor 2
    // (hex), inode 131090 (decimal).
    if (std::string(kind) == "FLOCK" && pid > 0 && major == ::major(st.st_dev) && minor == ::minor(st.st_dev) &&
        inode == st.st_ino)
      holders.push_back(pid);
  }
  return holders;
}
