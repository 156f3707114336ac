/*
 * Checks the tip feature from the coded advert text to the charm it earns. The built-in rows carry
 * colour codes between bars, which the Shown helper strips so that widths and screen text can be
 * compared; other tests put an advert file in the door's folder to see it replace the built-in
 * one, fail to load, or meet the end of the visit. Such a file is written before StartDoor, into
 * the folder the door is started from. TipGiven lives in the shop's state, so a second call within
 * one test is refused.
 */
#include "ShopTestRig.h"
#include "shop/TipAdvert.h"

namespace {

// What a coded text shows: the colour codes taken out.
std::string Shown(std::string_view coded) {
  std::string out;
  for (size_t i = 0; i < coded.size(); ++i) {
    // A code is a bar closed by another at most three places on, so |7| and |12| go, while a bar
    // with no partner that near is kept as text.
    size_t close = coded[i] == '|' ? coded.find('|', i + 1) : std::string_view::npos;
    if (close != std::string_view::npos && close - i <= 3) {
      i = close;
      continue;
    }
    out += coded[i];
  }
  return out;
}

TEST_F(ShopTest, TheFirstTipOfAVisitGivesTwoCharmTheSecondIsRefused) {
  StartDoor();
  // The first k answers the pause under the advertisement, the second the one after the thanks.
  // Charm goes from 5 to 7.
  Type("kk");
  ASSERT_FALSE(Run([&] { return shop.TellTip(); }));
  EXPECT_EQ(Player().Charm, 7);
  EXPECT_EQ(shop.State.TipGiven, 1);
  EXPECT_NE(Screen().find("[Press any key to continue]\r\n \r\nThanks I will try it out.  For your help, "
                          "you get 2 Charm.\r\n \r\n[Press any key to continue]"),
            std::string::npos);
  ClearSent();
  // One key is enough here: a refused tip shows no advertisement, so there is a single pause.
  Type("k");
  ASSERT_FALSE(Run([&] { return shop.TellTip(); }));
  EXPECT_EQ(Player().Charm, 7);
  EXPECT_EQ(Screen(), " \r\nYou've already talked to Tem today!\r\n \r\n[Press any key to continue]\r\n");
}

TEST_F(ShopTest, ATipEndedOnTheAdvertisementGivesNoCharm) {
  StartDoor();
  // No key: the caller is timed out while the advertisement is up.
  std::optional<ExitReport> exit = Run([&] { return shop.TellTip(); });
  ASSERT_TRUE(exit);
  // The tip already counts as given while the advertisement waits, but the charm comes only after
  // the key. Ending the visit on that screen therefore leaves charm at 5.
  EXPECT_EQ(shop.State.TipGiven, 1);
  EXPECT_EQ(files.SavedPlayer().Charm, 5);
}

TEST_F(ShopTest, CharmStopsAtItsLimit) {
  // 32766 + 2 is one more than the 16-bit field holds.
  player.Charm = 32766;
  StartDoor();
  Type("kk");
  ASSERT_FALSE(Run([&] { return shop.TellTip(); }));
  EXPECT_EQ(Player().Charm, 32767);
}

TEST(TipAdvert, BannerBlocksHaveTheirShapeAndColours) {
  struct Block {
    std::vector<std::string> Rows;
    size_t Indent, MaxWidth;
    std::string Shade, Solid;
  };
  const Block blocks[] = {{TipBannerFirstBlock(), 3, 69, "|4|", "|12|"},
                          {TipBannerSecondBlock(), 23, 51, "|1|", "|9|"}};
  for (const Block& b : blocks) {
    ASSERT_EQ(b.Rows.size(), 5u);
    for (const std::string& row : b.Rows) {
      std::string shown = Shown(row);
      EXPECT_LE(shown.size(), b.MaxWidth) << shown;
      // A row with no visible character gives npos here and so fails as well.
      EXPECT_EQ(shown.find_first_not_of(' '), b.Indent) << shown;
      // Every stroke: the three shades light to dark in the dark colour,
      // then full blocks in the light one.
      for (size_t at = row.find('\xB0'); at != std::string::npos; at = row.find('\xB0', at + 1)) {
        // In the first block a stroke at offset 10 must have |4| and the three shades at 7 to 12,
        // then |12| at 13 and a full block at 17. A shade too near the row's start for its code
        // makes the offset wrap and substr throw, so it cannot slip through.
        EXPECT_EQ(row.substr(at - b.Shade.size(), b.Shade.size() + 3), b.Shade + "\xB0\xB1\xB2");
        EXPECT_EQ(row.substr(at + 3, b.Solid.size() + 1), b.Solid + "\xDB");
      }
      for (char c : shown) EXPECT_TRUE(c == ' ' || c == '\xB0' || c == '\xB1' || c == '\xB2' || c == '\xDB');
      EXPECT_NE(shown.find('\xDB'), std::string::npos);
    }
  }
  const std::vector<std::string>& second = blocks[1].Rows;
  EXPECT_EQ(second[0], second[2]);
  EXPECT_EQ(second[0], second[4]);
  EXPECT_NE(second[0], second[1]);
}

TEST(TipAdvert, TextLinesHaveTheirWidthsAndColours) {
  std::vector<std::string> text = TipAdvertText();
  // The checks below index up to text[8], so a shorter list has to stop the test here.
  ASSERT_EQ(text.size(), 9u);
  EXPECT_EQ(Shown(text[0]).size(), 71u);
  EXPECT_EQ(text[0].rfind("|14|", 0), 0u);
  EXPECT_NE(text[0].find("|12|Castle BBS|14|"), std::string::npos);
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(Shown(text[i]).size(), 71u) << i;
    EXPECT_EQ(text[i].rfind("|7|", 0), 0u) << i;
    // The search starts at 3, just past the leading |7|, so one more bar anywhere would mean a
    // second colour in a line that has to be plain.
    EXPECT_EQ(text[i].find("|", 3), std::string::npos) << i;
  }
  EXPECT_EQ(Shown(text[8]).size(), 66u);
  EXPECT_EQ(text[8].rfind("|7|", 0), 0u);
  EXPECT_NE(text[8].find("|15|(|7|555|15|)|7| 014|15|-|7|2368"), std::string::npos);
  EXPECT_EQ(Shown(text[8]).substr(52), "(555) 014-2368");
}

TEST_F(ShopTest, TheAdvertisementScreenInOrder) {
  StartDoor();
  Type("kk");
  ASSERT_FALSE(Run([&] { return shop.TellTip(); }));
  std::string expected;
  for (const std::string& row : TipBannerFirstBlock()) expected += Shown(row) + "\r\n";
  expected += " \r\n";
  for (const std::string& row : TipBannerSecondBlock()) expected += Shown(row) + "\r\n";
  expected += " \r\n";
  for (const std::string& line : TipAdvertText()) expected += Shown(line) + "\r\n";
  expected += " \r\n[Press any key to continue]\r\n";
  // Only the start of the output is compared, as the thanks and their pause follow. The screen is
  // 23 rows: 5 and 5 of banner, 9 of text, 3 blank ones and the prompt.
  EXPECT_EQ(Screen().substr(0, expected.size()), expected);
}

// The sysop's own advert replaces the banner and the text, in its colours;
// lines past the screen's room are not shown.
TEST_F(ShopTest, AnAdvertFileInTheDoorFolderReplacesTheBuiltInOne) {
  std::string file = "|14|Call |12|Nowhere BBS|14| today!\r\n|7|Line two \xDB\r\n";
  for (int n = 3; n <= 25; ++n) file += "|7|line " + std::to_string(n) + "\r\n";
  files.WriteFile(files.DoorDir + "/" + TipAdvertFileName, file);
  StartDoor();
  Type("kk");
  ASSERT_FALSE(Run([&] { return shop.TellTip(); }));
  std::string expected = "Call Nowhere BBS today!\r\nLine two \xDB\r\n";
  for (int n = 3; n <= 21; ++n) expected += "line " + std::to_string(n) + "\r\n";
  expected += " \r\n[Press any key to continue]\r\n";
  EXPECT_EQ(Screen().substr(0, expected.size()), expected);
  EXPECT_EQ(Screen().find("line 22"), std::string::npos);
  // The colour codes became colour changes: one right before the name.
  size_t name = Sent().find("Nowhere BBS");
  ASSERT_NE(name, std::string::npos);
  // A colour change is an escape sequence that ends in m. Sent is searched because Screen would
  // have dropped it.
  EXPECT_EQ(Sent()[name - 1], 'm') << Sent().substr(0, name);
  EXPECT_EQ(Player().Charm, 7);
}

// A file that cannot be read is logged, and the caller gets the built-in
// advert without a wait.
TEST_F(ShopTest, AnAdvertFileThatCannotBeReadIsLoggedAndTheBuiltInOneShown) {
  // A single line of 5000 bytes is over the 4096 a line may have, which makes the read fail
  // although the file exists.
  files.WriteFile(files.DoorDir + "/" + TipAdvertFileName, std::string(5000, 'x') + "\r\n");
  StartDoor();
  // The fake platform adds up the time slept, so an equal total afterwards proves that neither the
  // failure nor its logging paused the caller.
  int64_t slept = host.sleptMs;
  Type("kk");
  ASSERT_FALSE(Run([&] { return shop.TellTip(); }));
  EXPECT_EQ(host.sleptMs, slept);
  EXPECT_NE(Screen().find(Shown(TipAdvertText()[0])), std::string::npos);
  std::string log = files.ReadFile(files.DoorDir + "/BRIMOX.ERR");
  // The message is matched in pieces because the temporary folder's path, which differs from run
  // to run, may stand before the file name.
  EXPECT_NE(log.find("Tip advert "), std::string::npos) << log;
  EXPECT_NE(log.find("PAWNTIP.TXT not shown: error #62"), std::string::npos) << log;
  EXPECT_NE(log.find("a line longer than 4096 bytes"), std::string::npos) << log;
}

// The visit ends (a signal) while the advert file's failure waits for the
// log, held by another node: it ends there, with no advert shown and no
// line of it.
TEST_F(ShopTest, AnEndMetWhileTheAdvertsFailureIsLoggedEndsTheVisitThere) {
  files.WriteFile(files.DoorDir + "/" + TipAdvertFileName, std::string(5000, 'x') + "\r\n");
  StartDoor();
  const std::string logPath = files.DoorDir + "/BRIMOX.ERR";
  DosFile holder = DosFile::Open(logPath, OpenMode::Append);
  // With the log held, writing the failure has to sleep and try again, and that sleep is where the
  // hook below steps in.
  holder.Lock(0, 0, true);
  bool dropped = false;
  host.onSleep = [&](FakePlatform& p) {
    // Later sleeps, such as those on the way out, must not close the holder again.
    if (dropped) return;
    dropped = true;
    // The lock is given up in the same step as the signal, so the exit can still write its own
    // line to the log, which the last check looks for.
    holder.Close();
    p.terminate = true;
  };
  // The keys are there on purpose: had the tip gone on, they would have answered both pauses and
  // Run would have returned no exit report.
  Type("kk");
  std::optional<ExitReport> exit = Run([&] { return shop.TellTip(); });
  ASSERT_TRUE(exit);
  EXPECT_EQ(Screen().find(Shown(TipAdvertText()[0])), std::string::npos);
  std::string log = files.ReadFile(logPath);
  EXPECT_EQ(log.find("not shown"), std::string::npos) << log;
  EXPECT_NE(log.find("Carrier Lost!!, Terminating..."), std::string::npos) << log;
}

}  // namespace
