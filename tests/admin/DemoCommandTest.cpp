// pawnshop-admin demo: the files it writes are the ones the door reads.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>
#include <pwd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AdminRun.h"
#include "door/CommandLine.h"
#include "door/ConfigurationFile.h"
#include "door/DropFileFormat.h"
#include "door/Text.h"
#include "platform/DosFiles.h"
#include "shop/ItemCatalogue.h"
#include "shop/VisitRegister.h"

namespace {

// Runs the demo command and reads what it leaves through the door's own parsers, so the writing
// and the reading side are held to the same format. Every test starts in a folder of its own, made
// by DemoFolder or TempDir. Most tests run the command again over the demo already there, then
// check what changed as well as what had to stay the same. DoorLines and AllPlayers turn files
// into lines and records, and the parsers give those their meaning. An exit code is asserted
// before the files are read where a failed run would leave old contents to be judged.
std::vector<std::string> DoorLines(const std::string& path, size_t count) {
  DosFile file = DosFile::Open(path, OpenMode::Input);
  return ReadTextLines(file, count, 64 * 1024);
}

// Walks the file in strides of PlayerRecord::Size, so an empty file gives no players. A leftover
// shorter than a record would still be handed to DecodePlayerRecord as a short string.
std::vector<PlayerRecord> AllPlayers(const DemoFolder& d) {
  std::string all = d.Read(d.PlayerFile);
  std::vector<PlayerRecord> players;
  for (size_t at = 0; at < all.size(); at += PlayerRecord::Size)
    players.push_back(DecodePlayerRecord(all.substr(at, PlayerRecord::Size)));
  return players;
}

TEST(DemoCommand, ConfigurationLeadsTheDoorToTheGameFolder) {
  DemoFolder d;
  // The configuration's path comes from the door's own reading of /CP and /N1, not from d.Config,
  // so the test follows the same chain from switch to file to folder.
  CommandLineResult command = ParseCommandLine("/CP" + d.DoorDir + " /N1");
  ASSERT_EQ(command.Error, CommandLineError::None);
  ASSERT_TRUE(DosFileExists(command.Values.NodeConfigFile));

  std::vector<std::string> lines = DoorLines(command.Values.NodeConfigFile, 8);
  EXPECT_EQ(lines.size(), ConfigurationLines);
  ConfigurationValues config = ParseConfiguration(lines);
  EXPECT_EQ(ResolvePath(config.GameDirectory), d.GameDir + "/");
  EXPECT_EQ(ResolvePath(config.FrameworkDirectory), d.DoorDir + "/");
  EXPECT_EQ(config.PortIrq, 0);
  // The name is appended with nothing between, so this holds only if the directory value itself
  // ends in a separator.
  EXPECT_TRUE(DosFileExists(config.GameDirectory + "PLAYER.DAT"));
  // The error log goes beside the configuration of node 1.
  EXPECT_TRUE(DosFileExists(config.FrameworkDirectory + "BRIMOX1.DAT"));
}

TEST(DemoCommand, DropFileIsLocalAnsiAnHourForThePlayerOfRecordOne) {
  DemoFolder d;
  std::vector<std::string> raw = d.Lines(d.DropFile);
  EXPECT_EQ(raw.size(), DropFileLines);
  // Looks at the raw bytes: the last line, too, has to be ended by CR LF.
  EXPECT_EQ(d.Read(d.DropFile).substr(d.Read(d.DropFile).size() - 2), "\r\n");

  DropFileValues drop = ParseDropFile(DoorLines(d.DropFile, DropFileLines));
  // The drop file counts players from 0, while --player and d.Player count from 1, so record 1
  // reads back as 0.
  EXPECT_EQ(drop.PlayerNumber, 0);
  EXPECT_TRUE(drop.AnsiMode);
  EXPECT_FALSE(drop.FairyFlag);
  // The parsed flag does not show how the line is spelled, so the fourth line is also compared as
  // text.
  EXPECT_EQ(raw[3], "FAIRY NO");
  EXPECT_EQ(drop.TimeLeft, 60);
  EXPECT_EQ(drop.PortNumber, 0);
  EXPECT_FALSE(drop.UseFossil);
  EXPECT_EQ(TrimRight(drop.DropPlayerName), TrimRight(d.Player(1).PlayerName));
}

TEST(DemoCommand, PlayersAreVariedAndOneNameHoldsHostColourCodes) {
  DemoFolder d;
  // AllPlayers does not check for a partial record at the end, so this has to come before it.
  ASSERT_EQ(d.Read(d.PlayerFile).size() % PlayerRecord::Size, 0u);
  std::vector<PlayerRecord> players = AllPlayers(d);
  // Also guards the dereferences below: on an empty vector minmax_element returns end() twice.
  ASSERT_GE(players.size(), 4u);

  // Widening the first operand makes the whole sum 64 bits wide. Each amount can be as high as
  // 2147483647, so adding bank to hand in 32 bits could overflow.
  auto byGold = [](const PlayerRecord& a, const PlayerRecord& b) {
    return int64_t(a.GoldOnHand) + a.GoldInBank < int64_t(b.GoldOnHand) + b.GoldInBank;
  };
  auto byStrength = [](const PlayerRecord& a, const PlayerRecord& b) { return a.Strength < b.Strength; };
  auto [poorest, richest] = std::minmax_element(players.begin(), players.end(), byGold);
  auto [weakest, strongest] = std::minmax_element(players.begin(), players.end(), byStrength);
  // Players are ranked by hand and bank together, but the price is held against the gold on hand
  // alone.
  EXPECT_LT(poorest->GoldOnHand, ItemCatalogue[2].ShopPrice) << "the poor one cannot buy a thing";
  EXPECT_GT(richest->GoldOnHand, ItemCatalogue[10].ShopPrice);
  EXPECT_GE(strongest->Level, 12) << "the strong one is not caught by surprise";
  // The comparison is strict: with a weakest strength of 10, a strongest of 100 fails and 101
  // passes.
  EXPECT_GT(strongest->Strength, 10 * weakest->Strength);

  bool coloured = std::any_of(players.begin(), players.end(), [](const PlayerRecord& p) {
    return TrimRight(p.PlayerName).find('`') != std::string::npos;
  });
  EXPECT_TRUE(coloured);
  for (const PlayerRecord& p : players) {
    EXPECT_FALSE(TrimRight(p.PlayerName).empty());
    EXPECT_FALSE(TrimRight(p.CallerName).empty());
    EXPECT_GT(p.HitPoints, 0) << p.PlayerName;
    EXPECT_LE(p.HitPoints, p.MaxHitPoints) << p.PlayerName;
  }
}

TEST(DemoCommand, PlayerOptionWritesOnlyTheDropFileForThatRecord) {
  DemoFolder d;
  // Counted before the first run, so the loop covers each record the demo came with.
  size_t count = AllPlayers(d).size();
  // Compared only after the loop, so a rewrite by any one of the runs that is not undone by a
  // later one shows up.
  std::string players = d.Read(d.PlayerFile), config = d.Read(d.Config);
  for (int n = 1; n <= static_cast<int>(count); ++n) {
    SCOPED_TRACE(n);
    AdminResult r = d.Run({"demo", "demo", "--player", std::to_string(n)});
    ASSERT_EQ(r.Exit, 0) << r.Err;
    DropFileValues drop = ParseDropFile(DoorLines(d.DropFile, DropFileLines));
    EXPECT_EQ(drop.PlayerNumber, n - 1);
    EXPECT_EQ(TrimRight(drop.DropPlayerName), TrimRight(d.Player(n).PlayerName));
    EXPECT_EQ(drop.TimeLeft, 60);
    EXPECT_NE(r.Out.find(d.DropFile), std::string::npos) << "says what it wrote";
    EXPECT_EQ(r.Out.find("PLAYER.DAT"), std::string::npos) << r.Out;
  }
  EXPECT_EQ(d.Read(d.PlayerFile), players);
  EXPECT_EQ(d.Read(d.Config), config);
}

// The door reads the demo's caller as at the sysop's keyboard, or with
// --fossil on its standard input and output, whichever player it is.
TEST(DemoCommand, FossilPutsTheCallerOnTheDoorsStandardInputAndOutput) {
  DemoFolder d;
  DropFileValues local = ParseDropFile(DoorLines(d.DropFile, DropFileLines));
  EXPECT_EQ(local.PortNumber, 0);
  EXPECT_FALSE(local.UseFossil);
  // The range's type is deduced from the first element, which is why that one names its type and
  // the second can be a bare brace list.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"demo", "demo", "--fossil"},
                                              {"demo", "demo", "--fossil", "--player", "3"}}) {
    AdminResult r = d.Run(args);
    ASSERT_EQ(r.Exit, 0) << r.Err;
    DropFileValues drop = ParseDropFile(DoorLines(d.DropFile, DropFileLines));
    EXPECT_EQ(drop.PortNumber, 1);
    EXPECT_TRUE(drop.UseFossil);
    // Three words mean no --player, hence record 1, stored as 0. The longer command asks for
    // record 3, stored as 2.
    EXPECT_EQ(drop.PlayerNumber, args.size() == 3 ? 0 : 2);
    EXPECT_NE(r.Out.find("FOSSIL"), std::string::npos) << r.Out;
  }
}

TEST(DemoCommand, PlayerOptionTakesTheNameThePlayerFileHoldsNow) {
  DemoFolder d;
  PlayerRecord second = d.Player(2);
  second.PlayerName = PadText("Renamed", 20);
  std::string all = d.Read(d.PlayerFile);
  // Record 2 begins one record size into the file. The replacement is as long as what it replaces,
  // so the records after it stay where they are.
  all.replace(PlayerRecord::Size, PlayerRecord::Size, EncodePlayerRecord(second));
  d.Write(d.PlayerFile, all);

  ASSERT_EQ(d.Run({"demo", "demo", "--player=2"}).Exit, 0);
  // The name is the sixth line and carries none of the record's padding.
  EXPECT_EQ(d.Lines(d.DropFile)[5], "Renamed");
}

TEST(DemoCommand, ResetRegisterRemovesOnlyTheRegister) {
  DemoFolder d;
  // The register has to exist first, or finding it gone afterwards would prove nothing.
  d.AddVisit("Pip Pauper", "010125");
  ASSERT_TRUE(std::filesystem::exists(d.CountFile));
  ASSERT_TRUE(std::filesystem::exists(d.RecordsFile));
  std::string players = d.Read(d.PlayerFile), drop = d.Read(d.DropFile);

  AdminResult r = d.Run({"demo", "demo", "--reset-register"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(d.CountFile));
  EXPECT_FALSE(std::filesystem::exists(d.RecordsFile));
  EXPECT_NE(r.Out.find("PAWN.AMT"), std::string::npos);
  EXPECT_NE(r.Out.find("PAWN.DAT"), std::string::npos);
  EXPECT_EQ(d.Read(d.PlayerFile), players);
  EXPECT_EQ(d.Read(d.DropFile), drop);
}

TEST(DemoCommand, ForceStartsThePlayersAfresh) {
  DemoFolder d;
  std::string fresh = d.Read(d.PlayerFile);
  // Cuts the file down to its first record. Getting the earlier bytes back also shows that --force
  // writes the same players each time.
  d.Write(d.PlayerFile, fresh.substr(0, PlayerRecord::Size));
  ASSERT_EQ(d.Run({"demo", "demo", "--force"}).Exit, 0);
  EXPECT_EQ(d.Read(d.PlayerFile), fresh);
}

TEST(DemoCommand, RefusesToWriteOverWithoutBeingAsked) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit;
  };
  // Exit 1 is for a well-formed command that the existing demo turns down, 2 for words that cannot
  // be used at all.
  const Case cases[] = {
      {"an existing demo", {"demo", "demo"}, 1},
      {"a player the demo does not have", {"demo", "demo", "--player", "99"}, 1},
      {"a player number that is no number", {"demo", "demo", "--player", "two"}, 2},
      {"two folders", {"demo", "demo", "other"}, 2},
  };
  DemoFolder d;
  // One snapshot serves all the cases, since none of them may change anything.
  auto before = d.Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdminResult r = d.Run(c.args);
    EXPECT_EQ(r.Exit, c.exit);
    EXPECT_FALSE(r.Err.empty());
    EXPECT_EQ(d.Snapshot(), before);
  }
}

TEST(DemoCommand, PartOfTheDemoMissingIsNotWrittenOver) {
  DemoFolder d;
  // With one file gone the folder must not pass for an empty one, or the files still there would
  // be written over.
  std::filesystem::remove(d.PlayerFile);
  auto before = d.Snapshot();
  AdminResult r = d.Run({"demo", "demo"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("--force"), std::string::npos) << r.Err;
  EXPECT_EQ(d.Snapshot(), before);
}

TEST(DemoCommand, FreshDemoForAChosenPlayer) {
  TempDir temp;
  AdminResult r = RunAdmin({"demo", "here", "--player", "5"}, temp.path.string());
  ASSERT_EQ(r.Exit, 0) << r.Err;
  DropFileValues drop = ParseDropFile(DoorLines(temp / "here/game/INFO.1", DropFileLines));
  EXPECT_EQ(drop.PlayerNumber, 4);
  // One past the demo's five players. The number is refused before anything is created, so the
  // folder must not appear.
  EXPECT_EQ(RunAdmin({"demo", "again", "--player", "6"}, temp.path.string()).Exit, 2);
  EXPECT_FALSE(std::filesystem::exists(temp / "again"));
}

// The last line plays the demo as written: the door by its full path, where
// the tool's own install put it (beside it in the build tree).
TEST(DemoCommand, PlayLineNamesTheDoorWhereItIsInstalled) {
  DemoFolder d;
  AdminResult r = d.Run({"demo", "demo", "--force"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  // Runs from the last "play:" to the end of the output, so the comparisons below also prove that
  // nothing follows that line.
  const std::string play = r.Out.substr(r.Out.rfind("play:"));
  const std::string prefix = "play:  cd " + d.GameDir + " && ";
  // Searching backwards from position 0 can only match at the start, which makes this a test for a
  // prefix.
  ASSERT_EQ(play.rfind(prefix, 0), 0u) << play;
  // The door's path ends at the first space after the prefix, so it must hold none itself.
  const std::string door = play.substr(prefix.size(), play.find(' ', prefix.size()) - prefix.size());
  EXPECT_TRUE(std::filesystem::path(door).is_absolute()) << door;
  EXPECT_EQ(std::filesystem::path(door).filename(), "pawnshop");
  EXPECT_TRUE(std::filesystem::is_regular_file(door)) << door;
  EXPECT_EQ(play.substr(prefix.size() + door.size()), " /CP" + d.DoorDir + " /N1\n");

  // Installed: the tool in PREFIX/bin, the door in PREFIX/games.
  std::ifstream tool(PAWNSHOP_ADMIN_BIN, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(tool), {}};
  // A copied script would still start the tool in its old place, which would not look under the
  // new prefix. The checks above have run by then.
  if (bytes.rfind("#!", 0) == 0) GTEST_SKIP() << "the tool is run through a script: its copy runs the original";
  const std::string installed = d.Root + "/prefix";
  std::filesystem::create_directories(installed + "/bin");
  std::filesystem::create_directories(installed + "/games");
  std::filesystem::copy_file(PAWNSHOP_ADMIN_BIN, installed + "/bin/pawnshop-admin");
  // An empty file is enough: only the tool is run here, and it has just to find the door.
  d.Write(installed + "/games/pawnshop", "");
  r = RunProgram(installed + "/bin/pawnshop-admin", {"demo", "demo", "--force"}, d.Root);
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_NE(r.Out.find(prefix + installed + "/games/pawnshop /CP"), std::string::npos) << r.Out;
}

// As root for the BBS's user: the folders and files become that user's and
// that user's group's; modes stay as the umask made them.
TEST(DemoCommand, UserOptionGivesTheDemoToThatUser) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give files to another user";
  TempDir temp;
  // A umask of 002 turns 0777 into 0775 for folders and 0666 into 0664 for files, the modes
  // expected below. It is put back before the first ASSERT, which could leave the test early.
  const mode_t mask = umask(002);
  AdminResult r = RunAdmin({"demo", "here", "--fossil", "--user", "nobody"}, temp.path.string());
  umask(mask);
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_NE(r.Out.find("owner  nobody (group "), std::string::npos) << r.Out;
  // The result points to storage that a later getpwnam in this process may overwrite, so no other
  // lookup may come before its last use.
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  for (const char* name : {"door", "door/BRIMOX1.DAT", "game", "game/PLAYER.DAT", "game/INFO.1"}) {
    struct stat st {};
    ASSERT_EQ(lstat((temp / "here/" + name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_uid, nobody->pw_uid) << name;
    EXPECT_EQ(st.st_gid, nobody->pw_gid) << name;
    EXPECT_EQ(st.st_mode & 0777, S_ISDIR(st.st_mode) ? 0775u : 0664u) << name;
  }
  // An existing demo is given over on its own.
  ASSERT_EQ(lchown((temp / "here/door/BRIMOX1.DAT").c_str(), 0, 0), 0);
  // Without --user this command would exit with 1 because the demo exists. The file was handed
  // back to root just before, so the change of owner can be seen.
  r = RunAdmin({"demo", "here", "--user", "nobody"}, temp.path.string());
  EXPECT_EQ(r.Exit, 0) << r.Err;
  struct stat st {};
  ASSERT_EQ(stat((temp / "here/door/BRIMOX1.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody->pw_uid);
  EXPECT_EQ(RunAdmin({"demo", "here", "--user", "no-such-user-here"}, temp.path.string()).Exit, 2);
}

}  // namespace
