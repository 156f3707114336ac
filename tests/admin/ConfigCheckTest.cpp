// pawnshop-admin config check: each thing that stops the door's start-up is
// named, with the door's own log message, and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "AdminRun.h"

namespace {

AdminResult Check(const DemoFolder& d, const std::string& node = "1") {
  return d.Run({"config", "check", d.DoorDir, node});
}

TEST(ConfigCheck, TheDemoPasses) {
  DemoFolder d;
  auto before = d.Snapshot();
  AdminResult r = Check(d);
  EXPECT_EQ(r.Exit, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("no problems found"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("PROBLEM"), std::string::npos) << r.Out;
  EXPECT_EQ(d.Snapshot(), before) << "a check writes nothing";
}

TEST(ConfigCheck, NamesMatchAsTheDoorMatchesThem) {
  struct Case {
    const char* dropName;
    int exit;
  };
  // Letter case and trailing blanks do not count; a leading blank does.
  for (Case c : {Case{"GOLDWIN", 0}, Case{"goldwin   ", 0}, Case{" Goldwin", 1}, Case{"Goldwi", 1}}) {
    SCOPED_TRACE(c.dropName);
    DemoFolder d;
    d.SetLine(d.DropFile, 6, c.dropName);
    EXPECT_EQ(Check(d).Exit, c.exit);
  }
}

struct Breakage {
  const char* name;
  std::function<void(const DemoFolder&)> Break;
  std::vector<std::string> says;  // each on the output
};

TEST(ConfigCheck, EachProblemIsNamedWithTheDoorsMessage) {
  const Breakage cases[] = {
      {"no configuration file",
       [](const DemoFolder& d) { std::filesystem::remove(d.Config); },
       {"BRIMOX1.DAT is missing", "Configfile NOT FOUND or INVALID CommandLine Parameter!!!"}},
      {"a short configuration file",
       [](const DemoFolder& d) { d.KeepLines(d.Config, 5); },
       {"has 5 lines; the door reads 7", "Program error #62, Terminating..."}},
      {"a game folder without PLAYER.DAT",
       [](const DemoFolder& d) { std::filesystem::remove(d.PlayerFile); },
       {"holds no PLAYER.DAT", "Invalid configuration file!!!, Terminating..."}},
      {"no drop file",
       [](const DemoFolder& d) { std::filesystem::remove(d.DropFile); },
       {"INFO.1 is missing", "INFO.1 NOT FOUND!!!, Terminating..."}},
      {"a short drop file",
       [](const DemoFolder& d) { d.KeepLines(d.DropFile, 10); },
       {"has 10 lines; the door reads 14", "Program error #62, Terminating..."}},
      {"a name that does not match its record",
       [](const DemoFolder& d) { d.SetLine(d.DropFile, 6, "Somebody Else"); },
       {"\"Somebody Else\" but record 1 is \"Goldwin\"", "Varn PLAYER.DAT Corrupt!!!, Terminating..."}},
      {"a player number past the player file",
       [](const DemoFolder& d) { d.SetLine(d.DropFile, 1, "5"); },
       {"asks for record 6 but the player file holds 5", "Program error #5, Terminating..."}},
      {"a negative player number",
       [](const DemoFolder& d) { d.SetLine(d.DropFile, 1, "-2"); },
       {"player number -2", "Program error #63, Terminating..."}},
      {"the last player number, whose record number is too large",
       [](const DemoFolder& d) { d.SetLine(d.DropFile, 1, "32767"); },
       {"player number 32767", "Program error #6, Terminating..."}},
      {"a drop-file number too large for its field",
       [](const DemoFolder& d) { d.SetLine(d.DropFile, 5, "40000"); },
       {"number too large", "Program error #6, Terminating..."}},
  };
  for (const Breakage& c : cases) {
    SCOPED_TRACE(c.name);
    DemoFolder d;
    c.Break(d);
    auto before = d.Snapshot();
    AdminResult r = Check(d);
    EXPECT_EQ(r.Exit, 1) << r.Out;
    EXPECT_NE(r.Out.find("PROBLEM"), std::string::npos) << r.Out;
    for (const std::string& text : c.says) {
      EXPECT_NE(r.Out.find(text), std::string::npos) << text << "\n" << r.Out;
    }
    EXPECT_EQ(d.Snapshot(), before);
  }
}

TEST(ConfigCheck, ProblemsOfPlayerFileAndDropFileAreNamedInOneRun) {
  DemoFolder d;
  std::filesystem::remove(d.PlayerFile);
  std::filesystem::remove(d.DropFile);
  AdminResult r = Check(d);
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Out.find("holds no PLAYER.DAT"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("INFO.1 is missing"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("2 problems found"), std::string::npos) << r.Out;
}

TEST(ConfigCheck, AnotherNodeOrFolderHasNoConfiguration) {
  DemoFolder d;
  AdminResult r = Check(d, "2");
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Out.find("BRIMOX2.DAT is missing"), std::string::npos) << r.Out;

  r = d.Run({"config", "check", d.Root + "/nowhere", "1"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Out.find("door folder"), std::string::npos) << r.Out;

  for (const char* node : {"x", "-1", "100"}) {
    SCOPED_TRACE(node);
    EXPECT_EQ(Check(d, node).Exit, 2);
  }
}

TEST(ConfigCheck, NotesSayWhyACallerMayNotGetIn) {
  DemoFolder d;
  d.AddVisit("Goldwin the Rich", Today());
  d.SetLine(d.DropFile, 5, "2");

  AdminResult r = Check(d);
  EXPECT_EQ(r.Exit, 0) << "the door starts, as designed";
  EXPECT_NE(r.Out.find("turned away until tomorrow"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("register forget"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("Time expired!"), std::string::npos) << r.Out;
}

TEST(ConfigCheck, SaysWhereTheErrorLogGoes) {
  DemoFolder d;
  d.SetLine(d.Config, 2, d.GameDir + "/");
  AdminResult r = Check(d);
  EXPECT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(r.Out.find("logs to BRIMOX.ERR in its current folder"), std::string::npos) << r.Out;
}

}  // namespace
