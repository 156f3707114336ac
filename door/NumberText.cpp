/*
 * Turns numbers into display text and back, and narrows doubles to integer fields. Whole doubles
 * go through the integer overload, so both show 625 as " 625"; input text is scanned by hand
 * first, and just the accepted characters reach from_chars. Range errors end differently: reading
 * gives zero or infinity, while rounding throws.
 */
#include "door/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/RuntimeError.h"

std::string NumberText(int64_t value) {
  std::string digits = std::to_string(value);
  return value < 0 ? digits : " " + digits;
}

std::string NumberText(double value) {
  // The bound stays below int64_t's maximum of about 9.22e18, so the cast is defined; negative
  // zero also goes this way and shows as " 0".
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e18)
    return NumberText(static_cast<int64_t>(value));
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc{} ? end : buffer);
  return value < 0 ? text : " " + text;
}

double ReadNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t digitsStart = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  size_t intEnd = i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  }
  // A lone "." is no number: i ends just one past intEnd, while ".5" takes it two past.
  bool anyDigit = intEnd > digitsStart || i > intEnd + 1;
  if (!anyDigit) return 0;
  std::string_view number = text.substr(digitsStart, i - digitsStart);
  double value = 0;
  auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  // Out of a double's range: too large when the whole part holds a nonzero
  // digit (no field takes it), else a fraction too small to count.
  if (result.ec == std::errc::result_out_of_range) {
    std::string_view whole = text.substr(digitsStart, intEnd - digitsStart);
    value = whole.find_first_not_of('0') == std::string_view::npos ? 0.0
                                                                   : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

namespace {
template <typename Int>
Int RoundToField(double value) {
  double rounded = std::nearbyint(value);  // the default mode sends halves to the even neighbour
  // The negated test also catches NaN, which fails both comparisons; 32767.5 rounds to 32768 and
  // overflows int16_t.
  if (!(rounded >= static_cast<double>(std::numeric_limits<Int>::min()) &&
        rounded <= static_cast<double>(std::numeric_limits<Int>::max())))
    throw RuntimeError(ErrorNumber::Overflow);
  return static_cast<Int>(rounded);
}
}  // namespace

int16_t RoundToInt16(double value) { return RoundToField<int16_t>(value); }
int32_t RoundToInt32(double value) { return RoundToField<int32_t>(value); }
