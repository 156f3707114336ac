// The visit history: the line a visit leaves, its bound, and lines from
// several nodes at once.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ShopTestRig.h"
#include "platform/TempDir.h"
#include "shop/VisitHistory.h"

namespace {

// Binary mode keeps the \r\n that LinesOf splits on. A file that does not exist reads as an empty
// string, so a visit without a history gives no lines instead of an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Text after the last \r\n is dropped, so an unfinished line is not counted here.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// The line without its date and time.
std::string AfterStamp(const std::string& line) { return line.size() > 20 ? line.substr(20) : line; }

class HistoryTest : public ShopTest {
 protected:
  // A whole run of the program, the history written after its exit.
  std::vector<std::string> Visit(std::string_view keys, int64_t limit = DefaultVisitHistoryBytes) {
    // The order matters: the files and keys must be in place before the run, and the history line
    // needs the exit report that RunVisit returns.
    WriteFiles();
    Type(keys);
    ExitReport exit = door.RunVisit([&] { return shop.Run(); });
    shop.WriteHistory(exit, limit);
    return LinesOf(ReadAll(files.DoorDir + "/PAWNHIST.TXT"));
  }
};

TEST_F(HistoryTest, APurchaseAndASaleWithTheirPricesAndTheBalances) {
  player.GoldOnHand = 5000;
  player.GoldInBank = 70;
  player.Charm = 3;
  // The first draw puts catalogue row 3 in slot 1, the slot the keys buy from; the expected price
  // and name below are read from that row.
  Draws({StockDraw(3), StockDraw(8), StockDraw(4), StockDraw(9)});
  // In: buy slot 1, sell the armour, leave.
  std::vector<std::string> lines = Visit("kb1yksaykr");
  ASSERT_EQ(lines.size(), 1u);
  const CatalogueRow& bought = ItemCatalogue[3];
  const CatalogueRow& sold = ItemCatalogue[player.ArmourNumber];
  std::string gold = std::to_string(static_cast<int64_t>(5000 - bought.ShopPrice + sold.SellPrice));
  EXPECT_EQ(AfterStamp(lines[0]), "node 1\tBob the Caller\tleft\tgold 5000->" + gold +
                                      "\tbank 70->70\tcharm 3->3\tbought " + bought.WeaponName + " for " +
                                      std::to_string(static_cast<int64_t>(bought.ShopPrice)) + "; sold " +
                                      TrimRight(player.ArmourName) + " for " +
                                      std::to_string(static_cast<int64_t>(sold.SellPrice)))
      << lines[0];
  // The stamp fills positions 0 to 18, as in "2027-01-03 18:40:12", and its tab stands at 19.
  // AfterStamp relies on this when it drops 20 characters.
  EXPECT_EQ(lines[0][4], '-');
  EXPECT_EQ(lines[0][19], '\t');
}

TEST_F(HistoryTest, AFightEndedByALostLineSaysSo) {
  player.Level = 12;
  Draws({StockDraw(3), StockDraw(8), StockDraw(4), StockDraw(9), 0.9f});
  // The carrier drops only once the scripted keys are used up, so the fight and the escape are
  // played before the line is lost.
  host.onWait = [](FakePlatform& p) {
    if (p.line.script.empty()) p.line.DropCarrier();
  };
  // Caught by surprise, then the caller runs and escapes; the line drops at
  // the escape's prompt.
  std::vector<std::string> lines = Visit("kaykkr");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\tlost line\t"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\tattacked Tam; ran from Tam"), std::string::npos) << lines[0];
}

TEST_F(HistoryTest, NoHistoryWhenTheLimitIsNone) {
  Draws({StockDraw(3), StockDraw(8), StockDraw(4), StockDraw(9)});
  EXPECT_TRUE(Visit("kr", 0).empty());
  // An empty file would also give no lines, so the file's absence is checked separately.
  EXPECT_FALSE(std::filesystem::exists(files.DoorDir + "/PAWNHIST.TXT"));
}

// A start-up that ends before the caller's record is taken leaves no line.
TEST_F(HistoryTest, NoLineForAStartUpThatTurnedTheRecordDown) {
  dropName = "Somebody Else";
  EXPECT_TRUE(Visit("kr").empty());
}

// Each control byte becomes one question mark, so the tab, \r and \n in the name give three and
// cannot pass for a field or line end. The padding to 50 is trimmed, and the escape byte in the
// event is replaced as well.
TEST(VisitHistoryLine, ControlBytesInANameCannotBreakTheFields) {
  VisitHistoryEntry entry{.When = {2027, 1, 3, 18, 40, 12},
                          .Node = 7,
                          .CallerName = PadText("Eve\tl\r\nine", 50),
                          .HowEnded = "error: Program error #62, Terminating...",
                          .Before = {1, 2, 3},
                          .After = {-4, 5, 6},
                          .Events = {"bought Dagger\x1b[2J for 10"}};
  EXPECT_EQ(VisitHistoryLine(entry),
            "2027-01-03 18:40:12\tnode 7\tEve?l??ine\terror: Program error #62, Terminating...\tgold 1->-4\t"
            "bank 2->5\tcharm 3->6\tbought Dagger?[2J for 10\r\n");
  // The key read back holds the name as the line shows it, with question marks, and not the
  // caller's raw name.
  std::optional<VisitHistoryKey> key = ReadVisitHistoryKey(VisitHistoryLine(entry));
  ASSERT_TRUE(key);
  EXPECT_EQ(key->Stamp, "2027-01-03 18:40:12");
  EXPECT_EQ(key->CallerName, "Eve?l??ine");
  EXPECT_FALSE(ReadVisitHistoryKey("not a history line"));
}

// The writer's digit lands at position 25, after the 19-character stamp, a tab and "node ". That
// holds one digit, so writers must stay below 10.
std::string NumberedLine(int writer, int n) {
  return "2027-01-03 18:40:12\tnode " + std::to_string(writer) + "\tCaller " + std::to_string(n) + "\t" +
         std::string(200, 'x') + "\r\n";
}

// At its bound the file becomes the old one: one old file kept, the newest
// lines in the new, neither past the bound.
TEST(VisitHistoryFile, TurnsIntoTheOldFileAtItsBound) {
  TempDir dir;
  const std::string line = NumberedLine(1, 0);
  const int64_t limit = static_cast<int64_t>(line.size()) * 3;
  for (int n = 1; n <= 8; ++n) AppendVisitHistory(dir.path.string(), NumberedLine(1, n), limit, 500);
  std::vector<std::string> current = LinesOf(ReadAll(dir / "PAWNHIST.TXT"));
  std::vector<std::string> old = LinesOf(ReadAll(dir / "PAWNHIST.OLD"));
  ASSERT_EQ(current.size(), 2u);
  ASSERT_EQ(old.size(), 3u);
  EXPECT_NE(old[0].find("Caller 4\t"), std::string::npos);
  EXPECT_NE(current[1].find("Caller 8\t"), std::string::npos);
}

// Several nodes append at once: every line whole, none lost, none mixed.
TEST(VisitHistoryFile, NodesAppendingAtOnceNeverCutOrMixALine) {
  TempDir dir;
  constexpr int kWriters = 6, kLines = 150;
  std::vector<pid_t> children;
  for (int w = 1; w <= kWriters; ++w) {
    pid_t child = fork();
    // The child must leave through _exit, even after an exception: returning would run the rest of
    // the test and the TempDir destructor in a second process. A failure reaches the parent as
    // status 1.
    if (child == 0) {
      try {
        for (int n = 0; n < kLines; ++n) AppendVisitHistory(dir.path.string(), NumberedLine(w, n), 1 << 30, 5000);
      } catch (...) {
        _exit(1);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string all = ReadAll(dir / "PAWNHIST.TXT");
  std::vector<std::string> lines = LinesOf(all);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kWriters * kLines));
  // LinesOf skips an unfinished tail, so the byte total is compared too; stray bytes would show
  // there.
  size_t expected = 0;
  for (int w = 1; w <= kWriters; ++w)
    for (int n = 0; n < kLines; ++n) expected += NumberedLine(w, n).size();
  EXPECT_EQ(all.size(), expected);
  // The next number due from each writer; index 0 is unused because writers count from 1. Writers
  // may interleave freely, but each one's own lines must come in order.
  std::vector<int> next(kWriters + 1, 0);
  for (const std::string& l : lines) {
    int w = l[25] - '0';
    ASSERT_EQ(l, NumberedLine(w, next[w]).substr(0, l.size())) << "a line cut or out of its writer's order";
    ++next[w];
  }
}

}  // namespace
