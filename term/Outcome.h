#pragma once
// How a step or a wait came out: its value; no value because the step was
// given up (its policy said go on); or no value because the visit ended (the
// door met an end and recorded it for the exit), and the caller returns its
// Flow() at once.
#include <cassert>
#include <optional>
#include <utility>

#include "term/Visit.h"

// A step given up: the visit goes on without its value.
struct GivenUpMark {};
inline constexpr GivenUpMark StepGivenUp{};

template <typename T = void>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}
  // Only Visit::Ended: a step or wait that goes on has a value or was given up.
  Outcome(Visit ended) : ended_(ended == Visit::Ended) { assert(ended_); }
  Outcome(GivenUpMark) {}

  explicit operator bool() const { return value_.has_value(); }
  bool GivenUp() const { return !value_ && !ended_; }
  // Stay when the visit goes on (done or given up).
  Visit Flow() const { return ended_ ? Visit::Ended : Visit::Stay; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  bool ended_ = false;
};

template <>
class [[nodiscard]] Outcome<void> {
 public:
  Outcome() = default;
  Outcome(Visit ended) : ended_(ended == Visit::Ended), done_(false) { assert(ended_); }
  Outcome(GivenUpMark) : done_(false) {}

  explicit operator bool() const { return done_; }
  bool GivenUp() const { return !done_ && !ended_; }
  Visit Flow() const { return ended_ ? Visit::Ended : Visit::Stay; }

 private:
  bool ended_ = false;
  bool done_ = true;
};
