// The number at the start of a line, as the drop file, the configuration,
// the command line and the bank's amounts are read, and its rounding into a
// 16-bit or 32-bit field. Never NaN; infinite only for a whole part too long
// for a double; rounding is to the nearest, or error 6 when out of range;
// what follows the number does not change it.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "FuzzSupport.h"
#include "door/NumberText.h"

namespace {
// Significant digits before the point (leading blanks, sign and zeros skipped).
size_t WholeDigits(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  while (i < text.size() && text[i] == '0') ++i;
  size_t start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i - start;
}

template <typename Int>
void RequireRounding(double value, Int (*round)(double)) {
  try {
    Int r = round(value);
    Require(std::fabs(static_cast<double>(r) - value) <= 0.5, "rounded to the nearest whole number");
  } catch (const RuntimeError& e) {
    Require(e.Number == ErrorNumber::Overflow, "only overflow from rounding");
    Require(!(std::fabs(value) < static_cast<double>(std::numeric_limits<Int>::max())),
            "overflow only for a number out of range");
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  double value = ReadNumber(text);
  Require(!std::isnan(value), "never NaN");
  if (std::isinf(value)) Require(WholeDigits(text) > 300, "infinite only for a huge whole part");
  Require(ReadNumber(text + "x") == value, "a letter after it changes nothing");
  RequireRounding<int16_t>(value, RoundToInt16);
  RequireRounding<int32_t>(value, RoundToInt32);
  return 0;
}
