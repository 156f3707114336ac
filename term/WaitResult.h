#pragma once
// What a wait for the caller gives back: the key or the line typed, or that
// the visit ended during the wait (the door met an end in one of its passes
// or at the sysop's key), made from Visit::Ended. The door's steps give a
// StepResult in the same spelling.
#include <optional>
#include <utility>

#include "term/Visit.h"

template <typename T>
class [[nodiscard]] WaitResult {
 public:
  WaitResult(T value) : value_(std::move(value)) {}
  // Only Visit::Ended: a wait that goes on always gives a value.
  WaitResult(Visit) {}

  explicit operator bool() const { return value_.has_value(); }
  bool Ended() const { return !value_.has_value(); }
  // Stay when a value came.
  Visit Flow() const { return Ended() ? Visit::Ended : Visit::Stay; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
};
