#pragma once
// What the program tells a person who starts it by hand: the synopsis for
// --help or -h (and on standard error when started with no arguments from a
// terminal), the version for --version. A BBS never passes these words.
#include <string>

enum class UsageRequest { None, Help, Version };

// The first --help, -h or --version among the arguments, if any.
UsageRequest RequestedUsage(int argc, const char* const* argv);

// The synopsis; `documentation` says how to read the man page and the README.
std::string UsageText(const std::string& documentation);
std::string VersionText();

// The installed man page and README when the program runs from <prefix>/bin
// beside <prefix>/share/doc/pawnshop, else those of the source tree it was
// built from.
std::string DocumentationPlace();
