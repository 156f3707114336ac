// The column of the terminal's cursor report, in whatever else it sent.
#include "term/CursorReport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CursorReportTest, TheFirstWholeReportGivesTheColumn) {
  const std::pair<std::string, int> answers[] = {
      {"\x1b[5;2R", 2},
      {"\x1b[05;012R", 12},
      {"x\x1b[A\x1b[1;3R", 3},           // keys typed before it
      {"\x1b[5;2R\x1b[5;4R", 2},          // the first
      {"\x1b[5;R\x1b[;3R\x1b[5;4R", 4},  // an empty number is no report
      {"\x1b[5\x1b[5;3R", 3},             // cut by the next ESC
      {"\x1b[5;2", 0},                    // lost its R
      {"\x1b[?5;2R", 0},                  // not the plain report
      {"\x1b[5;2;1R", 0},
      {"\x1b[5;2H", 0},
      {"", 0},
  };
  for (const auto& [answer, column] : answers) EXPECT_EQ(ReportedColumn(answer), column) << answer.substr(1);
}

}  // namespace
