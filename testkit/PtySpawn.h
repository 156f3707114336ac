#pragma once
// Starting a program with its standard input, output and error on a fresh
// pseudo-terminal, as a Linux BBS hands a door the caller's line.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Forks; in the child the pty's slave (80 x 25) is stdin, stdout and stderr
// and childMain runs, which must exec or _exit. The child is killed when its
// parent dies, so a crashed test or bench leaves no door behind.
// Returns the child's pid and the master side in `master`; throws on failure.
pid_t ForkOnPty(int& master, const std::function<void()>& childMain);

// For childMain: runs program with args in workingDirectory, TERM=xterm.
[[noreturn]] void ExecProgram(const std::string& program, const std::vector<std::string>& args,
                              const std::string& workingDirectory);
