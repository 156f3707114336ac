// Relative folders on the command line and in the configuration are taken
// from the folder the door was started in, though the door then changes into
// its own folder: the visit reaches VARN's files, the register and the log
// that the sysop meant.
#include <gtest/gtest.h>

#include "ShopWorld.h"
#include "VisitSteps.h"

namespace {

struct Start {
  const char* Name;
  // From the node's root folder.
  const char* StartedIn;
  const char* DoorFolder;  // after /CP; empty: the absolute one
  const char* GameLine;    // configuration lines 1 and 2
  const char* LogLine;
};

void PrintTo(const Start& s, std::ostream* os) { *os << s.Name; }

class RelativeFolders : public ::testing::TestWithParam<Start> {};

TEST_P(RelativeFolders, TheVisitReachesTheFilesMeant) {
  const Start& s = GetParam();
  ShopWorld world;
  DoorFixture& f = world.fixture;
  f.WriteConfig({s.GameLine, s.LogLine, "unused", "unused", "unused", "unused", "0"});
  std::vector<std::string> args = f.Args(1);
  if (*s.DoorFolder) args[0] = std::string("/CP") + s.DoorFolder;
  CallerSession caller(std::make_unique<PtyProcess>(PawnshopBinary(), args, f.Root + "/" + s.StartedIn));
  Progress progress(caller, world.before);
  ASSERT_TRUE(EnterAndDeposit(progress));
  caller.process->HangUp();
  EXPECT_EQ(caller.WaitExit(), std::optional<int>(0));

  world.ExpectPlayerFile(progress.Expected);
  world.ExpectDropFileRewritten();
  EXPECT_EQ(world.LastLogMessage(), "Carrier Lost!!, Terminating...");
  EXPECT_EQ(f.ReadFile(f.DoorDir + "/PAWN.AMT"), "1\r\n");
  // Nothing where a relative folder would have led from the door folder.
  for (const char* stray : {"/door/PLAYER.DAT", "/door/INFO.1", "/door/door", "/door/game", "/game/PAWN.AMT",
                            "/game/BRIMOX.ERR", "/BRIMOX.ERR"})
    EXPECT_FALSE(f.Exists(f.Root + stray)) << stray;
}

INSTANTIATE_TEST_SUITE_P(
    Starts, RelativeFolders,
    ::testing::Values(Start{"FromVarnsFolder", "game", "", "./", "../door/"},
                      Start{"FromTheDoorFoldersParent", "", "door", "game/", "door/"},
                      Start{"FromVarnsFolderWithARelativeDoorFolder", "game", "../door", ".", "../door"}),
    [](const ::testing::TestParamInfo<Start>& info) { return std::string(info.param.Name); });

}  // namespace
