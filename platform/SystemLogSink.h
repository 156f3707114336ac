#pragma once
// The system log as the door's error log falls back on it: all that the
// error log needs of the platform beside the clock.
#include <string_view>

class SystemLogSink {
 public:
  virtual ~SystemLogSink() = default;

  // A line of the error log that could not be written there, for the
  // system log, with the node it comes from.
  virtual void LogToSystem(std::string_view /*message*/, int /*node*/) {}
};
