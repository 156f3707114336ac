// Found by the number-reading fuzz target: a fraction too small for a double
// was taken for a number too large for every field.
#include <gtest/gtest.h>

#include <string>

#include "door/NumberText.h"

namespace {

TEST(ReadNumber, AFractionTooSmallForADoubleReadsAsZero) {
  const std::string tiny = "0." + std::string(400, '0') + "1";
  for (const std::string& text : {tiny, " " + tiny + " minutes", "-" + tiny, "000" + tiny.substr(1)}) {
    EXPECT_EQ(ReadNumber(text), 0.0) << text.substr(0, 8);
    EXPECT_EQ(RoundToInt16(ReadNumber(text)), 0);
  }
  // A whole part too long for a double is still too large.
  EXPECT_THROW(RoundToInt16(ReadNumber(std::string(400, '9') + "." + std::string(400, '0') + "1")),
               std::runtime_error);
}

}  // namespace
