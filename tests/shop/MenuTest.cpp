/*
 * Checks the main menu's exact bytes, the keys that open a feature, redraw or leave, and two
 * helpers beside it: the lookup of the current items and the blank lines. Tests that care about
 * colour compare Sent, while the others search Screen, which has the escape sequences taken out.
 * MainMenu loops until the caller leaves or is timed out, so its tests expect an exit report.
 */
#include "ShopTestRig.h"

namespace {

const std::string kEsc = "\x1b[";

TEST_F(ShopTest, MenuScreenBytesForAnAnsiCaller) {
  StartDoor();
  shop.DrawMenu();
  // The letter is bright red between bright blue brackets and the rest bright green; the return to
  // light grey comes after the line end, not before it.
  auto entry = [&](char letter, const char* rest) {
    return std::string(28, ' ') + kEsc + "1;34m(" + kEsc + "1;31m" + letter + kEsc + "1;34m)" + kEsc +
           "1;32m" + rest + "\r\n" + kEsc + "0;37m";
  };
  std::string expected = kEsc + "2J" + kEsc + "H" + kEsc + "0;37m" + " \r\n \r\n \r\n \r\n \r\n" + kEsc + "1;34m" +
                         std::string(30, ' ') + "Tam's Pawn Shop\r\n" + kEsc + "0;37m" + " \r\n" +
                         entry('L', "ook at inventory") + entry('B', "uy Something") +
                         entry('S', "ell Something") + entry('G', "o to Bank") + entry('V', "iew Stats") +
                         entry('A', "ttack Tam") + entry('T', "ell Tam a tip") + entry('R', "eturn to VARN");
  EXPECT_EQ(Sent(), expected);
}

TEST_F(ShopTest, UnknownKeysRedrawTheMenuAndRLeavesTheShop) {
  StartDoor();
  // x, Enter, space and 9 open nothing, so four redraws follow the first menu before r leaves.
  Type("x\r 9r");
  std::optional<ExitReport> exit = Run([&] { return shop.MainMenu(); });
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->Flag, 1);
  // Five menus, then the credits on leaving.
  EXPECT_EQ(Occurrences(Screen(), "eturn to VARN"), 5u);
  EXPECT_NE(Screen().find("Pausing for five seconds"), std::string::npos);
  EXPECT_NE(Screen().find("Tam's Pawn Shop v1.0"), std::string::npos);
}

struct MenuKeyCase {
  const char* Key;
  const char* Screen;
};

// GoogleTest prints a failing case's parameter through this overload; without it the struct would
// show as raw bytes.
void PrintTo(const MenuKeyCase& c, std::ostream* os) { *os << c.Key; }

class MenuKeyTest : public ShopTest, public ::testing::WithParamInterface<MenuKeyCase> {};

// The feature's screen comes up and waits; the idle caller is timed out.
TEST_P(MenuKeyTest, OpensItsFeature) {
  StartDoor();
  Stock(2, 3, 4, 5);
  // With a single key typed, the feature's own prompt finds no input, so the visit ends there and
  // never returns to the menu.
  Type(GetParam().Key);
  std::optional<ExitReport> exit = Run([&] { return shop.MainMenu(); });
  ASSERT_TRUE(exit);
  EXPECT_NE(Screen().find(GetParam().Screen), std::string::npos) << Screen();
  EXPECT_NE(Screen().find("KeyBoard TimeOut!"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    BothCases, MenuKeyTest,
    ::testing::Values(MenuKeyCase{"l", "Here is my current inventory."},
                      MenuKeyCase{"L", "Here is my current inventory."},
                      MenuKeyCase{"b", "Which item would you like to buy?"},
                      MenuKeyCase{"B", "Which item would you like to buy?"},
                      MenuKeyCase{"S", "What would you like to sell to me?"},
                      MenuKeyCase{"g", "Tam's Bank"}, MenuKeyCase{"V", "Player Statistics for"},
                      MenuKeyCase{"a", "Are you sure? Tam is a very strong warrior"},
                      MenuKeyCase{"T", "Have you heard of Castle BBS"}));

TEST_F(ShopTest, LookUpCurrentItemsFollowsTheRecordAndKeepsOldValuesOutsideTheCatalogue) {
  StartDoor();
  Player().WeaponNumber = 16;
  Player().ArmourNumber = -1;
  shop.LookUpCurrentItems();
  EXPECT_EQ(shop.State.CurrentWeaponPower, 0);
  EXPECT_EQ(shop.State.CurrentArmourPrice, 0);
  Player().WeaponNumber = 8;
  Player().ArmourNumber = 1;
  shop.LookUpCurrentItems();
  EXPECT_EQ(shop.State.CurrentWeaponPrice, 100000);
  EXPECT_EQ(shop.State.CurrentWeaponPower, 120);
  EXPECT_EQ(shop.State.CurrentArmourPrice, 100);
  EXPECT_EQ(shop.State.CurrentArmourPower, 1);
  // The zeros above would also fit a lookup that clears its values; the 120 kept from weapon 8
  // shows that 99 leaves them alone.
  Player().WeaponNumber = 99;
  shop.LookUpCurrentItems();
  EXPECT_EQ(shop.State.CurrentWeaponPower, 120);
}

TEST_F(ShopTest, BlankLinesAreABlankInLightGreyWithALineEnd) {
  StartDoor();
  shop.BlankLines(2);
  shop.BlankLines(0);
  shop.BlankLines(-1);
  // The colour is sent once for both lines, and the counts 0 and -1 send nothing at all.
  EXPECT_EQ(Sent(), kEsc + "0;37m \r\n \r\n");
}

}  // namespace
