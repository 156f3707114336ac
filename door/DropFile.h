#pragma once
// The host game's drop file INFO.<node> in the game directory: read at the
// start, rewritten at the way out with the fairy flag and the minutes left.
#include <cstdint>
#include <string>
#include <vector>

#include "door/CommandLine.h"
#include "door/ConfigurationFile.h"
#include "door/DropFileFormat.h"
#include "door/StepRunner.h"
#include "platform/FileSync.h"

class DropFile {
 public:
  // Its file steps run in `steps`, which also ends the run when one fails.
  // The game directory and the node are taken from the inputs when the file
  // is read or written: they are parsed after this is made.
  DropFile(StepRunner& steps, FileSync& sync, const ConfigurationValues& config, const CommandLineValues& command)
      : steps_(steps), sync_(sync), config_(config), command_(command) {}

  // The caller and the line as the file gives them; a temporary file that a
  // killed door of this node left is removed.
  Outcome<DropFileValues> Read();
  // Read again and written anew with these two lines changed: a temporary
  // file beside it, flushed, renamed over it.
  Outcome<> Rewrite(bool fairyFlag, int16_t timeLeft);

 private:
  std::string Path() const;
  std::string TempPath() const;
  Outcome<std::vector<std::string>> ReadLines();

  StepRunner& steps_;
  FileSync& sync_;
  const ConfigurationValues& config_;
  const CommandLineValues& command_;
};
