#include "door/ErrorLog.h"

#include <cstdio>

std::string ErrorLogLine(const LocalTime& t, std::string_view message) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d-%02d:%02d:%02d", t.Month, t.Day, t.Year, t.Hour,
                t.Minute, t.Second);
  return stamp + std::string(message) + "\r\n";
}
