#pragma once
// How the tests compare and print what a wait gives back: equal to a value
// only when that value came, to Visit::Ended only when the visit ended in
// the wait; shown as the value or as "Ended".
#include <gtest/gtest.h>

#include <ostream>
#include <type_traits>

#include "term/WaitResult.h"

template <typename T>
bool operator==(const WaitResult<T>& result, const std::type_identity_t<T>& value) {
  return result && *result == value;
}

template <typename T>
bool operator==(const WaitResult<T>& result, Visit flow) {
  return result.Flow() == flow;
}

template <typename T>
void PrintTo(const WaitResult<T>& result, std::ostream* os) {
  if (result.Ended())
    *os << "Ended";
  else
    *os << ::testing::PrintToString(*result);
}
