#pragma once
// What the door does between two tries of a file step: a lost line or a
// signal checked, the wait of a second, row 25's message.
#include "term/Visit.h"

class BetweenTries {
 public:
  // Before try `retries` + 2 of a step that met `errorNumber`; Ended when
  // the visit ended in the wait: the tries stop.
  virtual Visit BeforeRetry(int errorNumber, int retries) = 0;

 protected:
  ~BetweenTries() = default;
};
