#pragma once
// Where a step runner's ends and given-up steps go: the door records the
// end for the exit, tells the caller, logs a given-up step.
#include <string>

#include "door/EndRequest.h"
#include "term/Outcome.h"

class StepEnds {
 public:
  // Records an end (the first counts); returns Ended.
  virtual Visit RecordEnd(EndRequest end) = 0;
  // A note for the end recorded, when it has none.
  virtual void NoteOnEnd(const std::string& note) = 0;
  // "Program ERROR, please notify the SysOp ..." to the caller.
  virtual void TellCallerOfError() = 0;
  // A given-up step's line in the error log.
  virtual Outcome<> LogGivenUp(const std::string& message) = 0;

 protected:
  ~StepEnds() = default;
};
