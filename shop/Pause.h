#pragma once
// The shop's pause reads the clock in an odd way that its waits depend on:
// the seconds since midnight as a single-precision number in decimal text
// with up to seven significant digits, the first digit dropped, at most six
// characters kept, read back as a number.
#include <cstdint>
#include <string>

std::string PauseClockText(float secondsSinceMidnight);
double PauseClockValue(float secondsSinceMidnight);
// Nearest whole number, halves to the even neighbour.
int32_t PauseRounded(double value);
