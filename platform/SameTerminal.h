#pragma once
// Whether two descriptors lead to one terminal: the sysop's console must never
// be drawn on the caller's line.
#include <string>

// True when both are the same terminal device. /dev/tty is resolved to the
// terminal behind it (TIOCGDEV); where that is not available (an older kernel,
// qemu-user) two descriptors that are both this session's controlling
// terminal count as the same.
bool SameTerminal(int a, int b);

// True when the terminal behind fd is the device file at path (a serial
// node's line, known by its name before it is opened).
bool TerminalIsDevice(int fd, const std::string& path);

// True when both descriptors are this session's controlling terminal.
bool BothControllingTerminal(int a, int b);
