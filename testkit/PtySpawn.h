#pragma once
// Starting a program with its standard input, output and error on a fresh
// pseudo-terminal or on another line, as a Linux BBS hands a door the
// caller's line.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Forks; in the child the pty's slave (80 x 25) is stdin, stdout and stderr
// and childMain runs, which must exec or _exit. The child is killed when its
// parent dies, so a crashed test or bench leaves no door behind.
// Returns the child's pid and the master side in `master`; throws on failure.
pid_t ForkOnPty(int& master, const std::function<void()>& childMain);

// Forks; the child starts a session of its own with `line` as stdin, stdout
// and stderr and, when it is not -1, `controllingTerminal` (a pty's slave)
// as its controlling terminal: a caller's socket, or a door whose sysop's
// terminal is not the caller's line. Killed with its parent, as above.
pid_t ForkOnLine(int line, int controllingTerminal, const std::function<void()>& childMain);

// For childMain: runs program with args in workingDirectory, TERM=xterm.
[[noreturn]] void ExecProgram(const std::string& program, const std::vector<std::string>& args,
                              const std::string& workingDirectory);
