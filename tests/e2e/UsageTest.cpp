// A person starting the door by hand gets the synopsis or the version at once
// and nothing logged; started with no arguments it logs as always, and adds
// the synopsis only when standard error is a terminal.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "DoorFixture.h"
#include "CallerSession.h"
#include "PtyProcess.h"

namespace {

// Standard error to a file, as a BBS that keeps it away from any terminal.
std::function<void()> StandardErrorTo(const std::string& path) {
  return [path] {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) dup2(fd, 2);
  };
}

}  // namespace

TEST(UsageEndToEnd, HelpAndVersionAnswerAndExitWithoutLoggingOrDrawing) {
  const std::pair<const char*, const char*> cases[] = {
      {"--help", "usage: pawnshop /CP<door folder> /N<node> [/HS<n>] [/DB]"},
      {"-h", "usage: pawnshop /CP<door folder> /N<node> [/HS<n>] [/DB]"},
      {"--version", "Tam's Pawn Shop v1.0"},
  };
  for (const auto& [arg, first] : cases) {
    DoorFixture f;
    PtyProcess door(PawnshopBinary(), {arg}, f.Root);
    EXPECT_EQ(door.WaitExit(), std::optional<int>(0)) << arg;
    EXPECT_EQ(door.Received().rfind(first, 0), 0u) << arg << ": " << door.Received();
    EXPECT_EQ(door.Received().find('\x1b'), std::string::npos) << arg << ": no screen set-up";
    EXPECT_FALSE(f.Exists(f.Root + "/BRIMOX.ERR")) << arg;
  }
}

TEST(UsageEndToEnd, NoArgumentsFromATerminalLogsAndShowsTheSynopsis) {
  DoorFixture f;
  PtyProcess door(PawnshopBinary(), {}, f.Root);
  EXPECT_EQ(door.WaitExit(), std::optional<int>(0));
  EXPECT_NE(door.Received().find("usage: pawnshop /CP"), std::string::npos) << door.Received();
  EXPECT_NE(f.ReadFile(f.Root + "/BRIMOX.ERR").find("Invalid Path Data on CommandLine!!!, Terminating..."),
            std::string::npos);
}

TEST(UsageEndToEnd, NoArgumentsFromABbsLogsAndTellsTheCallerOneLine) {
  DoorFixture f;
  std::string errors = f.Root + "/stderr.txt";
  PtyProcess door(PawnshopBinary(), {}, f.Root, StandardErrorTo(errors));
  EXPECT_EQ(door.WaitExit(), std::optional<int>(0));
  EXPECT_EQ(f.ReadFile(errors), "");
  EXPECT_TRUE(OnlyTheErrorLine(door.Received())) << ::testing::PrintToString(door.Received());
  EXPECT_NE(f.ReadFile(f.Root + "/BRIMOX.ERR").find("Invalid Path Data on CommandLine!!!, Terminating..."),
            std::string::npos);
}
