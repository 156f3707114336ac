#pragma once
// The machine's local time (time zone and daylight saving as the system has
// them), and the time since boot, suspended time included.
#include <time.h>

#include "platform/Clock.h"

class LinuxClock : public Clock {
 public:
  LocalTime Now() override;
  int64_t SteadyMilliseconds() override;

 private:
  // The local time of the second seen last: a wait's passes ask several
  // times a second, and breaking a second down is the dearest part.
  time_t second_ = -1;
  LocalTime local_;
};
