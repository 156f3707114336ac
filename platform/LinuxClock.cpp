#include "platform/LinuxClock.h"

#include <time.h>

LocalTime LinuxClock::Now() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // The same second always breaks down the same way: the zone is read once.
  if (ts.tv_sec != second_) {
    tm local;
    localtime_r(&ts.tv_sec, &local);
    local_.Year = local.tm_year + 1900;
    local_.Month = local.tm_mon + 1;
    local_.Day = local.tm_mday;
    local_.Hour = local.tm_hour;
    local_.Minute = local.tm_min;
    local_.Second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in its minute
    second_ = ts.tv_sec;
  }
  LocalTime t = local_;
  t.Millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return t;
}

int64_t LinuxClock::SteadyMilliseconds() {
  timespec ts;
  // The boot clock goes on while the machine sleeps, which the caller's time does too.
  if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}
