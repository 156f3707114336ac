#pragma once
// The local wall clock, the only source of date and time, and beside it a
// steady clock that says how much time really passed.
#include <cstdint>

struct LocalTime {
  int Year = 1980, Month = 1, Day = 1;      // Month 1-12, Day 1-31
  int Hour = 0, Minute = 0, Second = 0;     // 0-23, 0-59, 0-59
  int Millisecond = 0;                      // 0-999
  double SecondsSinceMidnight() const {
    return Hour * 3600.0 + Minute * 60.0 + Second + Millisecond / 1000.0;
  }
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  // Milliseconds from an arbitrary start. Never stepped: a daylight-saving
  // change, an NTP step or the sysop setting the date moves only Now().
  virtual int64_t SteadyMilliseconds() = 0;
};
