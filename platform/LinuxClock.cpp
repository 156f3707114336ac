#include "platform/LinuxClock.h"

#include <time.h>

LocalTime LinuxClock::Now() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local;
  localtime_r(&ts.tv_sec, &local);
  LocalTime t;
  t.Year = local.tm_year + 1900;
  t.Month = local.tm_mon + 1;
  t.Day = local.tm_mday;
  t.Hour = local.tm_hour;
  t.Minute = local.tm_min;
  t.Second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in its minute
  t.Millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return t;
}

int64_t LinuxClock::SteadyMilliseconds() {
  timespec ts;
  // The boot clock goes on while the machine sleeps, which the caller's time does too.
  if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}
