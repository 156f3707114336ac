#pragma once
// The machine's local time (time zone and daylight saving as the system has
// them), and the time since boot, suspended time included.
#include "platform/Clock.h"

class LinuxClock : public Clock {
 public:
  LocalTime Now() override;
  int64_t SteadyMilliseconds() override;
};
