#pragma once
// Where the running program's own file lies, for what is installed beside it.
#include <string>

// The running program's file, absolute; "" when the system cannot tell.
std::string RunningProgramPath();
