/*
 * Checks how the lines of a configuration file become two directories and an IRQ number.
 * DirectoryLine is tried alone first, then ParseConfiguration with lines built by Config. Failures
 * are compared as run-time error numbers, which the local ErrorOf gets by running the parser and
 * dropping its values.
 */
#include "door/ConfigurationFile.h"

#include <gtest/gtest.h>

#include "DoorTestSupport.h"
#include "platform/RuntimeError.h"

namespace {

std::vector<std::string> Config(std::string line1, std::string line2, std::string line7) {
  return {line1, line2, "three", "four", "five", "six", line7};
}

// Gives 0 when the lines parse without an error.
int ErrorOf(const std::vector<std::string>& lines) {
  return doortest::ErrorOf([&] { ParseConfiguration(lines); });
}

// Blanks at both ends go first, so "/srv/game/   " already ends in a separator. Either slash
// counts as one; otherwise a backslash is added, even to a Unix path or an empty line.
TEST(DirectoryLine, EndsInASeparatorAndKeepsItsCase) {
  struct Case {
    const char* line;
    const char* directory;
  } cases[] = {
      {"c:\\game", "c:\\game\\"},
      {"c:\\game\\", "c:\\game\\"},
      {"/srv/bbs/Game", "/srv/bbs/Game\\"},
      {"/srv/bbs/Game/", "/srv/bbs/Game/"},
      {"  /srv/game  ", "/srv/game\\"},
      {"/srv/game/   ", "/srv/game/"},
      {"", "\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectoryLine(c.line), c.directory) << '"' << c.line << '"';
}

TEST(DirectoryLine, LongPathsStayWhole) {
  std::string path = "/srv/bbs/varn/nodes/with/a/rather/long/path/to/the/game";
  ASSERT_GT(path.size(), 31u);
  EXPECT_EQ(DirectoryLine(path), path + "\\");
}

TEST(ParseConfiguration, ReadsTheDirectoriesAndTheIrq) {
  ConfigurationValues v = ParseConfiguration(Config("/srv/game", "/srv/door/", "5"));
  EXPECT_EQ(v.GameDirectory, "/srv/game\\");
  EXPECT_EQ(v.FrameworkDirectory, "/srv/door/");
  EXPECT_EQ(v.PortIrq, 5);
  // Text without a number gives 0 and no error, and "4.5" gives 4.
  EXPECT_EQ(ParseConfiguration(Config("a", "b", "none")).PortIrq, 0);
  EXPECT_EQ(ParseConfiguration(Config("a", "b", "4.5")).PortIrq, 4);
}

TEST(ParseConfiguration, SevenLinesOrErrorSixtyTwo) {
  std::vector<std::string> lines = Config("a", "b", "0");
  EXPECT_EQ(ErrorOf(lines), 0);
  lines.push_back("an eighth line is not read");
  EXPECT_EQ(ErrorOf(lines), 0);
  // Takes away the seventh line along with the eighth, leaving one too few.
  lines.resize(6);
  EXPECT_EQ(ErrorOf(lines), ErrorNumber::InputPastEnd);
  EXPECT_EQ(ErrorOf({}), ErrorNumber::InputPastEnd);
}

// This overload fills the caller's own values line by line, so the directories read before the
// error remain usable after it.
TEST(ParseConfiguration, WhatWasReadBeforeAnErrorIsKept) {
  ConfigurationValues v;
  std::vector<std::string> lines = {"/srv/game/", "/srv/door/", "three"};
  EXPECT_EQ(doortest::ErrorOf([&] { ParseConfiguration(lines, v); }), ErrorNumber::InputPastEnd);
  EXPECT_EQ(v.GameDirectory, "/srv/game/");
  EXPECT_EQ(v.FrameworkDirectory, "/srv/door/");
}

TEST(ParseConfiguration, AnIrqTooLargeIsOverflow) {
  EXPECT_EQ(ErrorOf(Config("a", "b", "40000")), ErrorNumber::Overflow);
}

}  // namespace
