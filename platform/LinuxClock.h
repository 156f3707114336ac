#pragma once
// The machine's local time (time zone and daylight saving as the system has them).
#include "platform/Clock.h"

class LinuxClock : public Clock {
 public:
  LocalTime Now() override;
};
