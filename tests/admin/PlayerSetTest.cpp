// pawnshop-admin player set where no door runs: what it writes and what it
// refuses. With a door running it is tested end to end in tests/e2e.
#include <gtest/gtest.h>

#include <filesystem>

#include "AdminRun.h"

namespace {

// Runs player set on a fresh demo and judges it by what it prints and by the bytes it leaves in
// the player file. An accepted change is compared record by record, then byte by byte inside the
// changed record, and last by decoded values. Refusals and the dry run are held against a snapshot
// taken beforehand. Records are numbered from 1, as on the command line, and RecordOf turns the
// number into an offset.
constexpr int kWimbly = 4;  // the demo's weak player: a stick, 700 gold, no charm
constexpr size_t kSize = PlayerRecord::Size;

// Record 4 starts at 3 * kSize. The number must be at least 1: for 0 the offset wraps round to a
// huge value and substr throws.
std::string RecordOf(const std::string& file, int number) { return file.substr((number - 1) * kSize, kSize); }

TEST(PlayerSet, WritesOnlyTheFieldsSetAndShowsEachChange) {
  DemoFolder d;
  const std::string before = d.Read(d.PlayerFile);
  // The first field is given in lower case on purpose: names match whatever their case, and the
  // output shows the field's own spelling.
  AdminResult r = d.Run({"player", "set", d.DoorDir, "4", "goldonhand=1000", "WeaponNumber=12", "Charm=40",
                         "PlayerName=Wímbly"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_NE(r.Out.find("  GoldOnHand    700 -> 1000\n"), std::string::npos) << r.Out;
  // The item's name follows its number, from the shop's catalogue.
  EXPECT_NE(r.Out.find("  WeaponName    \"Stick\" -> \"Crystal Shard\"\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("  PlayerName    \"Wimbly\" -> \"Wímbly\"\n"), std::string::npos) << r.Out;

  const std::string after = d.Read(d.PlayerFile);
  // Has to hold before the records are compared, since both files are cut at the same offsets.
  ASSERT_EQ(after.size(), before.size());
  for (int n = 1; n <= 5; ++n) {
    if (n != kWimbly) {
      EXPECT_EQ(RecordOf(after, n), RecordOf(before, n)) << "record " << n;
    }
  }
  // Within the record only the bytes of the five fields changed.
  const std::pair<size_t, size_t> fields[] = {{0, 21}, {80, 2}, {82, 21}, {109, 4}, {121, 2}};
  std::string oldRecord = RecordOf(before, kWimbly), newRecord = RecordOf(after, kWimbly);
  for (size_t i = 0; i < kSize; ++i) {
    bool inField = false;
    // Each range is half open: {80, 2} covers bytes 80 and 81, and the next begins at 82. A byte
    // counts as inside if any of the ranges holds it.
    for (auto [at, size] : fields) inField = inField || (i >= at && i < at + size);
    if (!inField) {
      EXPECT_EQ(oldRecord[i], newRecord[i]) << "byte " << i;
    }
  }
  // The loop above only rules out stray changes; the values inside the fields are checked here.
  PlayerRecord wimbly = d.Player(kWimbly);
  EXPECT_EQ(wimbly.GoldOnHand, 1000);
  EXPECT_EQ(wimbly.WeaponNumber, 12);
  EXPECT_EQ(TrimRight(wimbly.WeaponName), "Crystal Shard");
  EXPECT_EQ(wimbly.Charm, 40);
  // The accented letter is two bytes in UTF-8 on the command line but a single byte in the record.
  EXPECT_EQ(TrimRight(wimbly.PlayerName), "W\xA1mbly");  // i acute in the PC character set
  EXPECT_EQ(wimbly.Strength, DecodePlayerRecord(oldRecord).Strength);
}

TEST(PlayerSet, DryRunShowsTheChangeAndWritesNothing) {
  DemoFolder d;
  auto before = d.Snapshot();
  AdminResult r = d.Run({"player", "set", d.DoorDir, "4", "GoldInBank=5", "--dry-run"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_NE(r.Out.find("  GoldInBank    150 -> 5\n"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("dry run: nothing written"), std::string::npos) << r.Out;
  EXPECT_EQ(d.Snapshot(), before);
}

TEST(PlayerSet, RefusesBadValuesNamingTheFieldAndWritesNothing) {
  struct Case {
    std::vector<std::string> Words;
    int Exit;
    const char* Said;
  };
  // Several values sit just past a limit: 2147483648 is one more than a signed 32-bit number
  // holds, 16 is one past the last item, and the long name has 22 characters. A name of spaces
  // counts as empty. The byte 0x80 alone is not valid UTF-8; its literal is split because "b" and
  // "c" would otherwise be read as part of the hex escape.
  const Case cases[] = {
      {{"Level=0"}, 2, "Level must be a whole number from 1 to 32767, not \"0\""},
      {{"GoldOnHand=-1"}, 2, "GoldOnHand must be a whole number from 0 to 2147483647"},
      {{"GoldInBank=2147483648"}, 2, "GoldInBank must be a whole number from 0"},
      {{"WeaponNumber=16"}, 2, "WeaponNumber must be a whole number from 0 to 15"},
      {{"HitPoints=12x"}, 2, "HitPoints must be a whole number"},
      {{"Charm="}, 2, "Charm must be a whole number"},
      {{"PlayerName=An Awfully Long Player"}, 2, "PlayerName must be 1 to 20 characters"},
      {{"PlayerName=   "}, 2, "PlayerName must be 1 to 20 characters"},
      {{"PlayerName=a\x1b[2J"}, 2, "PlayerName may hold only characters of the PC character set"},
      {{"PlayerName=\xe6\x97\xa5"}, 2, "PlayerName may hold only characters of the PC character set"},
      {{"PlayerName=\x80" "bc"}, 2, "PlayerName may hold only characters of the PC character set"},
      {{"CallerName=Eve"}, 2, "no settable field \"CallerName\""},
      {{"Gold"}, 2, "\"Gold\" is not FIELD=VALUE"},
      {{"Charm=1", "charm=2"}, 2, "Charm is set twice"},
      // The first refusal stops it: no half of the change is written.
      {{"Charm=1", "Level=0"}, 2, "Level must be"},
  };
  DemoFolder d;
  auto before = d.Snapshot();
  for (const Case& c : cases) {
    // Each case holds only the words after the record number; the common start is put in front
    // here.
    std::vector<std::string> args = {"player", "set", d.DoorDir, "4"};
    args.insert(args.end(), c.Words.begin(), c.Words.end());
    AdminResult r = d.Run(args);
    EXPECT_EQ(r.Exit, c.Exit) << c.Words[0] << r.Err;
    EXPECT_NE(r.Err.find(c.Said), std::string::npos) << c.Words[0] << ": " << r.Err;
  }
  // The words are well formed here and it is the folder's contents that do not fit, so the exit
  // code is 1, not 2.
  AdminResult r = d.Run({"player", "set", d.DoorDir, "9", "Charm=1"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("holds 5 records; there is no record 9"), std::string::npos) << r.Err;
  r = d.Run({"player", "set", d.Root, "1", "Charm=1"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("no node configuration"), std::string::npos) << r.Err;
  EXPECT_EQ(d.Snapshot(), before);
}

// Nodes that play on different player files: the sysop says which one.
TEST(PlayerSet, NodesOnTwoPlayerFilesNeedTheNodeNamed) {
  DemoFolder d;
  std::vector<std::string> config = d.Lines(d.Config);
  // Node 2 shares node 1's player file, so it is node 3 alone that makes the choice unclear.
  d.WriteLines(d.DoorDir + "/BRIMOX2.DAT", config);
  std::filesystem::create_directory(d.Root + "/other");
  // The contents are the same in both places: what sets the nodes apart is which file they name,
  // not what it holds.
  d.Write(d.Root + "/other/PLAYER.DAT", d.Read(d.PlayerFile));
  config[0] = d.Root + "/other/";
  d.WriteLines(d.DoorDir + "/BRIMOX3.DAT", config);

  AdminResult r = d.Run({"player", "set", d.DoorDir, "1", "Charm=9"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("choose one with --node N"), std::string::npos) << r.Err;
  r = d.Run({"player", "set", d.DoorDir, "1", "Charm=9", "--node", "3"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(DecodePlayerRecord(d.Read(d.Root + "/other/PLAYER.DAT").substr(0, kSize)).Charm, 9);
  // Relies on the demo's first player not starting with a Charm of 9.
  EXPECT_NE(d.Player(1).Charm, 9);
}

}  // namespace
