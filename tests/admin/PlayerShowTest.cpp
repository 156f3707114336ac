// pawnshop-admin player show: the named fields as the door decodes them.
#include <gtest/gtest.h>

#include "AdminRun.h"

namespace {

// A record unlike any demo player: extremes, a leading blank, a text whose
// length byte says less than its area holds.
PlayerRecord OddRecord() {
  PlayerRecord r;
  r.PlayerName = PadText(" Lead", 20);
  r.CallerName = PadText("Odd Caller", 50);
  r.HitPoints = -7;
  // The numbers include the ends of the signed 16-bit and 32-bit ranges, so a field read too
  // narrow or with the wrong sign prints another value: 32767 and -32768 here, 2147483647 for
  // GoldOnHand.
  r.MaxHitPoints = 32767;
  r.WeaponNumber = 9;
  r.WeaponName = PadText("Able's Sword", 20);
  r.ForestFights = 1;
  r.PlayerFights = 2;
  r.GoldOnHand = 2147483647;
  r.GoldInBank = -1;
  r.Defence = -32768;
  r.Strength = 180;
  r.Charm = 3;
  r.Level = 11;
  r.ArmourName = PadText("Able's Armour", 20);
  r.ArmourNumber = 9;
  r.DefeatCode = 255;
  r.Gems = 4;
  // The lowest 32-bit value is built by subtraction, because 2147483648 does not fit a 32-bit int
  // and the minus is applied only after the literal has its type.
  r.Experience = -2147483647 - 1;
  r.HsFlag = 1;
  return r;
}

struct PlayerFile {
  TempDir Temp;
  // Members are initialised in the order they are declared, so Temp has to stay above Path, which
  // is built from it.
  std::string Path = Temp / "PLAYER.DAT";
  explicit PlayerFile(const std::string& bytes) { Temp.Write("PLAYER.DAT", bytes); }
  AdminResult Show(std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {"player", "show", Path};
    args.insert(args.end(), more.begin(), more.end());
    return RunAdmin(args, Temp.path.string());
  }
};

TEST(PlayerShow, NamedFieldsOfOneRecordAsEncoded) {
  PlayerRecord plain;
  plain.PlayerName = PadText("First", 20);
  std::string bytes = EncodePlayerRecord(plain) + EncodePlayerRecord(OddRecord());
  // Bytes behind the length byte that the door does not read.
  bytes[PlayerRecord::Size + 1 + 5] = 'X';
  // Record 2 starts at Size. Its name's length byte comes first and " Lead" fills the next five,
  // so the X at offset 6 of the record is the first byte past the text.
  PlayerFile file(bytes);

  AdminResult r = file.Show({"2"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  const char* expected[] = {
      "record 2 of 2 (drop-file player number 1)\n",
      "  PlayerName    \" Lead\"\n",
      "  CallerName    \"Odd Caller\"\n",
      "  HitPoints     -7\n",
      "  MaxHitPoints  32767\n",
      "  WeaponNumber  9\n",
      "  WeaponName    \"Able's Sword\"\n",
      "  GoldOnHand    2147483647\n",
      "  GoldInBank    -1\n",
      "  Defence       -32768\n",
      "  Strength      180\n",
      "  Level         11\n",
      "  ArmourName    \"Able's Armour\"\n",
      "  DefeatCode    255\n",
      "  Experience    -2147483648\n",
      "  HsFlag        1\n",
  };
  // Each expected line carries its newline, so a value with further digits cannot match: -1 would
  // not be found in -12.
  for (const char* line : expected) EXPECT_NE(r.Out.find(line), std::string::npos) << line << r.Out;
  EXPECT_EQ(r.Out.find('X'), std::string::npos);
  // Every named field has its line, in the record's order.
  EXPECT_LT(r.Out.find("PlayerName"), r.Out.find("CallerName"));
  EXPECT_LT(r.Out.find("Experience"), r.Out.find("HsFlag"));
  // One heading plus the record's 20 fields make 21 lines, which also covers the five fields with
  // no expected line above, ForestFights and Gems among them.
  EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 21);
}

TEST(PlayerShow, TableCountsRecordsAsTheDoorDoesAndNamesStrayBytes) {
  PlayerRecord one = OddRecord(), two = OddRecord(), three = OddRecord();
  two.PlayerName = PadText("Second", 20);
  three.PlayerName = PadText("Third", 20);
  std::string three_records = EncodePlayerRecord(one) + EncodePlayerRecord(two) + EncodePlayerRecord(three);
  struct Case {
    // With 236-byte records, three take 708 bytes: 117 more make 825, about 3.496 records, and 118
    // more make 826, exactly 3.5.
    size_t strayBytes;
    const char* count;
    int exit;
    const char* err;
  };
  // 3.5 records round to the even 4; a little less is 3. Stray bytes are
  // named and the exit says something is wrong.
  for (Case c : {Case{0, "3 records", 0, ""},
                 Case{117, "3 records", 1, "117 bytes left over after record 3 (the door counts 3 records)"},
                 Case{118, "4 records", 1, "118 bytes left over after record 3 (the door counts 4 records)"}}) {
    SCOPED_TRACE(c.strayBytes);
    PlayerFile file(three_records + std::string(c.strayBytes, '\x05'));
    AdminResult r = file.Show();
    ASSERT_EQ(r.Exit, c.exit) << r.Err;
    // The table is expected even where the exit is 1: stray bytes are reported in Err and do not
    // hold back the records.
    EXPECT_NE(r.Out.find(c.count), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("Second"), std::string::npos);
    EXPECT_NE(r.Out.find("Third"), std::string::npos);
    EXPECT_NE(r.Out.find("2147483647"), std::string::npos);
    // Searching for an empty text succeeds in any string, so the case without stray bytes compares
    // Err with "" instead.
    if (*c.err) {
      EXPECT_NE(r.Err.find(c.err), std::string::npos) << r.Err;
    } else {
      EXPECT_EQ(r.Err, "");
    }
  }
}

TEST(PlayerShow, AFileWithoutOneWholeRecordIsRefused) {
  // A drop file given in the player file's place, say.
  PlayerFile file(std::string(64, 'x'));
  // 64 bytes are about 0.27 of a record, so neither the table nor a single record can be shown,
  // and both forms must give the same refusal.
  for (std::vector<std::string> more : {std::vector<std::string>{}, std::vector<std::string>{"1"}}) {
    AdminResult r = file.Show(more);
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("64 bytes, not a whole number of 236-byte records: not even one record"),
              std::string::npos)
        << r.Err;
  }
}

TEST(PlayerShow, DemoTableNamesEveryPlayer) {
  DemoFolder d;
  AdminResult r = d.Run({"player", "show", d.PlayerFile});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  for (int n = 1; n <= 5; ++n) {
    EXPECT_NE(r.Out.find(TrimRight(d.Player(n).PlayerName)), std::string::npos) << n;
  }
}

TEST(PlayerShow, BadFilesAndNumbersAreRefused) {
  PlayerFile file(EncodePlayerRecord(OddRecord()));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit;
    const char* says;
  };
  // The file holds one record, which makes 2 the first number past its end. That is a well-formed
  // request and exits with 1, as an unreadable file does; 0 and "one" are refused as arguments and
  // exit with 2, like a wrong count of them.
  const Case cases[] = {
      {"missing file", {"player", "show", file.Temp / "NONE.DAT"}, 1, "no such player file"},
      {"a folder", {"player", "show", file.Temp.path.string()}, 1, "cannot be read"},
      {"record past the end", {"player", "show", file.Path, "2"}, 1, "no record 2"},
      {"record 0", {"player", "show", file.Path, "0"}, 2, "record number"},
      {"not a number", {"player", "show", file.Path, "one"}, 2, "record number"},
      {"no file named", {"player", "show"}, 2, "too few"},
      {"too many", {"player", "show", file.Path, "1", "2"}, 2, "too many"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdminResult r = RunAdmin(c.args, file.Temp.path.string());
    EXPECT_EQ(r.Exit, c.exit);
    EXPECT_NE(r.Err.find(c.says), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Out.empty()) << r.Out;
  }
}

}  // namespace
