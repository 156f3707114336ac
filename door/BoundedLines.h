#pragma once
// A node's text file (its configuration, its drop file) read in bounded
// time: at most so many lines and bytes, the file left open for its reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "door/StepPolicy.h"
#include "platform/DosFiles.h"

class StepRunner;

// The lines read and the file they came from, still open: the configuration
// is parsed before it is closed.
struct OpenLines {
  DosFile File;
  std::vector<std::string> Lines;
};

// At most `count` lines and `maxBytes` of the file, each step a file step of
// `steps`. Ended when the run ended: a fatal end with `missing` when there
// is no such file, else in the open's or the read's tries.
Outcome<OpenLines> ReadBoundedLines(StepRunner& steps, const std::string& name, const std::string& missing,
                                       size_t count, int64_t maxBytes);
