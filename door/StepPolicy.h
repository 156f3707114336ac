#pragma once
// How the door runs a step that may raise a run-time error (StepRunner::RunStep):
// the policy it is given, and the one result it gives back.
#include <optional>
#include <string_view>
#include <utility>

#include "term/Visit.h"

// Whether a file-access error (53, 70, 75) is waited on, a second with a
// numbered message on row 25, and the step tried again, at most six times.
enum class StepTries { FileAccess, Once };
// What an error that gets no more tries does: end the run ("Program error
// #n", or "File access error #n" once the tries are spent), log
// "<What>: error #n (note)" and go on, or only go on.
enum class OnGiveUp { EndRun, Log, Ignore };

struct StepPolicy {
  StepTries Tries;
  OnGiveUp GiveUp;
  std::string_view What{};  // the log's text before ": error #n", for OnGiveUp::Log
};

// A file step (open, read, write, rename, directory change): waited on, then the end.
inline constexpr StepPolicy FileStep{StepTries::FileAccess, OnGiveUp::EndRun};
// A step that touches no file (parsing, encoding, the status line): any error ends the run.
inline constexpr StepPolicy ProgramStep{StepTries::Once, OnGiveUp::EndRun};
// A file step whose failure must not cost the visit: waited on, then given up.
inline constexpr StepPolicy FileStepOrGiveUp{StepTries::FileAccess, OnGiveUp::Ignore};
// One plain try, whatever comes of it.
inline constexpr StepPolicy OneTry{StepTries::Once, OnGiveUp::Ignore};

// How a step came out: done, given up (the policy said go on), or the visit
// ended (in the step's end, or in a wait before a retry).
enum class StepEnd { Done, GivenUp, Ended };

// What a step gives back: its value when done; made from the value, or
// from GivenUp or Ended.
template <typename T>
class [[nodiscard]] StepResult {
 public:
  StepResult(T value) : end_(StepEnd::Done), value_(std::move(value)) {}
  StepResult(StepEnd end) : end_(end) {}

  explicit operator bool() const { return end_ == StepEnd::Done; }
  bool GivenUp() const { return end_ == StepEnd::GivenUp; }
  bool Ended() const { return end_ == StepEnd::Ended; }
  // Stay when the visit goes on (done or given up).
  Visit Flow() const { return Ended() ? Visit::Ended : Visit::Stay; }
  T& operator*() { return *value_; }
  T* operator->() { return &*value_; }

 private:
  StepEnd end_;
  std::optional<T> value_;
};

template <>
class [[nodiscard]] StepResult<void> {
 public:
  StepResult(StepEnd end = StepEnd::Done) : end_(end) {}

  explicit operator bool() const { return end_ == StepEnd::Done; }
  bool GivenUp() const { return end_ == StepEnd::GivenUp; }
  bool Ended() const { return end_ == StepEnd::Ended; }
  Visit Flow() const { return Ended() ? Visit::Ended : Visit::Stay; }

 private:
  StepEnd end_;
};
