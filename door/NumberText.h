#pragma once
// Numbers as the program shows and reads them.
#include <cstdint>
#include <string>
#include <string_view>

// Decimal without grouping, one leading blank when not negative: " 625", "-5".
// A whole double shows no decimal point.
std::string NumberText(int64_t value);
std::string NumberText(double value);

// The decimal number a text line begins with (leading blanks, an optional
// sign, digits, an optional fraction); 0 when it begins with none.
double ReadNumber(std::string_view text);

// Nearest whole number, halves to the even neighbour; RuntimeError 6 when it
// does not fit the field.
int16_t RoundToInt16(double value);
int32_t RoundToInt32(double value);
