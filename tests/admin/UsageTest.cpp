// pawnshop-admin's help and its answers to wrong command lines.
#include <gtest/gtest.h>

#include "AdminRun.h"

namespace {

// Each call gets a folder of its own, which lasts until the run has returned, so no case depends
// on files another left.
AdminResult RunInTemp(const std::vector<std::string>& args) {
  TempDir temp;
  return RunAdmin(args, temp.path.string());
}

TEST(AdminUsage, EverySubcommandHasHelp) {
  const char* commands[] = {"demo", "player show", "register list", "register forget",
                            "config check", "nodes", "watch"};
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    std::vector<std::string> args;
    // Splits the command at its blanks: "player show" gives "player" and then "show".
    for (std::string_view rest = command; !rest.empty();) {
      size_t blank = rest.find(' ');
      args.emplace_back(rest.substr(0, blank));
      // Without the test for npos, npos + 1 would wrap to 0 and substr(0) would hand back the same
      // word for ever.
      rest = blank == std::string_view::npos ? "" : rest.substr(blank + 1);
    }
    args.push_back("--help");
    AdminResult r = RunInTemp(args);
    EXPECT_EQ(r.Exit, 0);
    // rfind with position 0 matches only at the very start, and the blank after the command makes
    // sure its name ends there.
    EXPECT_EQ(r.Out.rfind("usage: pawnshop-admin " + std::string(command) + " ", 0), 0u) << r.Out;
    EXPECT_NE(r.Out.find("Exit status"), std::string::npos);
    EXPECT_TRUE(r.Err.empty());
  }
}

TEST(AdminUsage, OverviewListsTheCommands) {
  for (const char* help : {"--help", "-h"}) {
    AdminResult r = RunInTemp({help});
    EXPECT_EQ(r.Exit, 0);
    for (const char* command : {"demo DIR", "player show PLAYER.DAT", "register list DOOR_DIR",
                                "register forget DOOR_DIR NAME", "config check [--user NAME] DOOR_DIR [NODE]",
                                "nodes DOOR_DIR", "watch DOOR_DIR NODE"}) {
      EXPECT_NE(r.Out.find(command), std::string::npos) << command;
    }
  }
  // A group's help is narrower than the overview: it names the group's own commands and leaves out
  // those of others, here config check.
  AdminResult group = RunInTemp({"register", "--help"});
  EXPECT_EQ(group.Exit, 0);
  EXPECT_NE(group.Out.find("register forget"), std::string::npos);
  EXPECT_EQ(group.Out.find("config check"), std::string::npos);
}

TEST(AdminUsage, WrongCommandLinesExitWithTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{}, "usage: pawnshop-admin COMMAND"},
      {{"sell"}, "no command \"sell\""},
      {{"register"}, "register needs one of these commands"},
      {{"register", "drop", "x"}, "not \"drop\""},
      {{"register", "list"}, "too few arguments"},
      {{"register", "list", "a", "b"}, "too many arguments"},
      {{"register", "list", "--all", "a"}, "unknown option --all"},
      {{"demo", "x", "--player"}, "--player needs a value"},
      {{"config", "check"}, "usage: pawnshop-admin config check [--user NAME] DOOR_DIR [NODE]"},
      {{"config", "check", "--user"}, "--user needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    AdminResult r = RunInTemp(c.args);
    // A wrong command line explains itself in Err and leaves Out empty, where a requested --help
    // does the reverse and exits with 0.
    EXPECT_EQ(r.Exit, 2);
    EXPECT_NE(r.Err.find(c.says), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Out.empty()) << r.Out;
  }
}

TEST(AdminUsage, VersionIsTheDoorsOwn) {
  AdminResult r = RunInTemp({"--version"});
  EXPECT_EQ(r.Exit, 0);
  EXPECT_EQ(r.Out, "pawnshop-admin (Tam's Pawn Shop v1.0)\n");
  EXPECT_EQ(r.Err, "");
}

TEST(AdminUsage, DoubleDashLetsANameStartWithADash) {
  DemoFolder d;
  d.AddVisit("-Dash-", Today());
  // Without the double dash the name is taken for an option and refused. The visit must survive
  // this run, because the next one expects to find one date to blank.
  EXPECT_EQ(d.Run({"register", "forget", d.DoorDir, "-Dash-"}).Exit, 2);
  AdminResult r = d.Run({"register", "forget", "--", d.DoorDir, "-Dash-"});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_NE(r.Out.find("1 date blanked"), std::string::npos) << r.Out;
}

}  // namespace
