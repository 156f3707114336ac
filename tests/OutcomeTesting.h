#pragma once
// How the tests compare and print what a wait or a step gives back: equal to
// a value only when that value came, to Visit::Ended only when the visit
// ended; shown as the value, "GivenUp" or "Ended".
#include <gtest/gtest.h>

#include <ostream>
#include <type_traits>

#include "term/Outcome.h"

template <typename T>
bool operator==(const Outcome<T>& result, const std::type_identity_t<T>& value) {
  return result && *result == value;
}

template <typename T>
bool operator==(const Outcome<T>& result, Visit flow) {
  return result.Flow() == flow;
}

template <typename T>
void PrintTo(const Outcome<T>& result, std::ostream* os) {
  if (result.Flow() == Visit::Ended)
    *os << "Ended";
  else if (!result)
    *os << "GivenUp";
  else if constexpr (std::is_void_v<T>)
    *os << "Done";
  else
    *os << ::testing::PrintToString(*result);
}

// How a step came out, to be compared whole.
enum class Came { Done, GivenUp, Ended };
template <typename T>
Came HowItCame(const Outcome<T>& result) {
  if (result.Flow() == Visit::Ended) return Came::Ended;
  return result ? Came::Done : Came::GivenUp;
}
