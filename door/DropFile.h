#pragma once
// The host game's drop file INFO.<node> in the game directory: read at the
// start, rewritten at the way out with the fairy flag and the minutes left.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "door/DropFileFormat.h"
#include "door/StepRunner.h"
#include "platform/FileSync.h"

class DropFile {
 public:
  // Its file steps run in `steps`, which also ends the run when one fails.
  DropFile(StepRunner& steps, FileSync& sync) : steps_(steps), sync_(sync) {}

  // Where the file lies: the game directory (with its separator) and the
  // node, once the configuration is read.
  void Locate(std::string gameDirectory, int16_t node) {
    gameDirectory_ = std::move(gameDirectory);
    node_ = node;
  }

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
  std::string gameDirectory_;
  int16_t node_ = 0;
};
