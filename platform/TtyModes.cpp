/*
 * Keeps terminal modes and descriptor status flags in a fixed table, from SaveTtyState until a
 * restore puts them back and frees the slot. The index SaveTtyState returns is the handle for the
 * calls that take a slot, and these do nothing for a number out of range or not in use.
 */
#include "platform/TtyModes.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace {

struct Slot {
  volatile sig_atomic_t used = 0;
  int fd = -1;
  bool haveMode = false;
  termios mode{};
  int flags = -1;
  char leave[64] = {};
  size_t leaveLength = 0;
};

// Fixed table, no allocation: the fatal-signal path reads it.
constexpr int kSlots = 8;
Slot slots[kSlots];

void Apply(const Slot& s) {
  if (s.haveMode) tcsetattr(s.fd, TCSANOW, &s.mode);
  if (s.flags >= 0) fcntl(s.fd, F_SETFL, s.flags);
}

}  // namespace

int SaveTtyState(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].used) continue;
    Slot& s = slots[i];
    s.fd = fd;
    s.flags = flags;
    s.haveMode = isatty(fd) && tcgetattr(fd, &s.mode) == 0;
    s.leaveLength = 0;
    // Set last, since RestoreAllTtyStates may run inside a signal handler and acts on whatever
    // slot is marked used.
    s.used = 1;
    return i;
  }
  return -1;
}

void RestoreTtyState(int slot) {
  if (slot < 0 || slot >= kSlots || !slots[slot].used) return;
  Apply(slots[slot]);
  slots[slot].used = 0;
}

bool SavedTtyMode(int slot, termios& mode) {
  if (slot < 0 || slot >= kSlots || !slots[slot].used || !slots[slot].haveMode) return false;
  mode = slots[slot].mode;
  return true;
}

void SetTtyLeaveBytes(int slot, const char* bytes) {
  if (slot < 0 || slot >= kSlots || !slots[slot].used) return;
  Slot& s = slots[slot];
  s.leaveLength = 0;
  while (bytes[s.leaveLength] && s.leaveLength < sizeof s.leave - 1) {
    s.leave[s.leaveLength] = bytes[s.leaveLength];
    ++s.leaveLength;
  }
}

void RestoreAllTtyStates() {
  // Last saved goes first: if one fd was saved twice, the older state is applied last and stays.
  for (int i = kSlots - 1; i >= 0; --i) {
    if (!slots[i].used) continue;
    if (slots[i].leaveLength > 0) {
      [[maybe_unused]] ssize_t n = write(slots[i].fd, slots[i].leave, slots[i].leaveLength);
    }
    Apply(slots[i]);
    slots[i].used = 0;
  }
}

void MakeRaw(termios& mode) {
  cfmakeraw(&mode);
  mode.c_iflag &= ~(IXOFF | IXANY);
  mode.c_cflag |= CREAD;
  // With these two a blocking read() waits for the first byte, without a timer.
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
}
