/*
 * Plays visits to the bank from typed keys and compares the gold before and after. A test fills
 * player, starts the door, queues the keys with Type and runs VisitBank through Run, whose result
 * is empty when the visit returns normally and holds an ExitReport when the door ended it. From
 * StartDoor on, the balances are read through Player(), the record the visit works on, so player
 * has to be filled first. The table covers amounts and refusals; separate tests cover an overlong
 * line, an end in mid-amount and the exact screen.
 */
#include "ShopTestRig.h"

namespace {

const char kTooMuch[] = "Ah ah aah... You don't have that much!";
const char kWithdrawBelowZero[] = "Hmmmm..... Wouldn't that be like depositing??";
const char kDepositBelowZero[] = "That would be pretty darn stupid...";

// One visit's balances before and after. In each row of the table Bank plus Hand equals BankAfter
// plus HandAfter, whether gold moved or not.
struct BankCase {
  const char* Name;
  const char* Keys;  // after the bank screen; R returns
  int32_t Bank, Hand;
  int32_t BankAfter, HandAfter;
  const char* Message;  // "" for none
};

// googletest finds this by its argument type and prints the row's name in a failure instead of the
// struct's raw bytes.
void PrintTo(const BankCase& c, std::ostream* os) { *os << c.Name; }

class BankTest : public ShopTest, public ::testing::WithParamInterface<BankCase> {};

TEST_P(BankTest, MovesGoldOrRefuses) {
  const BankCase& c = GetParam();
  player.GoldInBank = c.Bank;
  player.GoldOnHand = c.Hand;
  StartDoor();
  Type(c.Keys);
  ASSERT_FALSE(Run([&] { return shop.VisitBank(); }));
  EXPECT_EQ(Player().GoldInBank, c.BankAfter);
  EXPECT_EQ(Player().GoldOnHand, c.HandAfter);
  std::string screen = Screen();
  for (const char* message : {kTooMuch, kWithdrawBelowZero, kDepositBelowZero}) {
    // The string_view compares the text, not the pointers. An empty Message equals none of the
    // three, so such a row requires that no refusal was shown.
    bool expected = std::string_view(c.Message) == message;
    EXPECT_EQ(screen.find(message) != std::string::npos, expected) << message;
  }
  // The screen is drawn again after a move, so the new balance must stand on it. The line end
  // right after the number keeps 50 from matching 500.
  EXPECT_NE(screen.find("                          Gold in Bank:  " + std::to_string(c.BankAfter) + "\r\n"),
            std::string::npos);
}

// A bare 1 means the whole balance: w1 moves 500 of 500, but is refused when the bank holds 0. The
// limit is the largest int32_t, 2147483647: with 2147483600 on hand, 100 more would make
// 2147483700 and is refused, while 47 lands exactly on the limit. The names become part of the
// test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Amounts, BankTest,
    ::testing::Values(
        BankCase{"OneWithdrawsAll", "w1\rr", 500, 0, 0, 500, ""},
        BankCase{"TwoWithdrawsTwo", "w2\rr", 500, 0, 498, 2, ""},
        BankCase{"TheWholeBalance", "w500\rr", 500, 7, 0, 507, ""},
        BankCase{"OneMoreThanTheBalance", "w501\rr", 500, 7, 500, 7, kTooMuch},
        BankCase{"ZeroChangesNothing", "w0\rr", 500, 7, 500, 7, ""},
        BankCase{"TextIsZero", "wlots\rr", 500, 7, 500, 7, ""},
        BankCase{"EnterAloneIsZero", "w\rr", 500, 7, 500, 7, ""},
        BankCase{"NegativeWithdrawal", "w-5\rr", 500, 7, 500, 7, kWithdrawBelowZero},
        BankCase{"NegativeDeposit", "d-5\rr", 500, 7, 500, 7, kDepositBelowZero},
        BankCase{"OneFromAnEmptyBank", "w1\rr", 0, 7, 0, 7, kTooMuch},
        BankCase{"OneAndAHalf", "w1.5\rr", 10, 0, 8, 2, ""},
        // Rounding each balance apart would leave 10 and 2: a gold piece made.
        BankCase{"AFractionMakesNoGold", "w1.5\rr", 11, 0, 9, 2, ""},
        // Each balance to its nearest: 8.5 goes to 8 and 3.5 to 4, no gold made.
        BankCase{"HalvesRoundEachBalanceToEven", "w2.5\rr", 11, 1, 8, 4, ""},
        BankCase{"HalvesRoundEachBalanceOnADeposit", "d2.5\rr", 1, 11, 4, 8, ""},
        BankCase{"BackspaceEdits", "w3\b2\rr", 10, 0, 8, 2, ""},
        BankCase{"DepositAll", "D1\rR", 200, 300, 500, 0, ""},
        BankCase{"DepositSome", "d250\rr", 200, 300, 450, 50, ""},
        BankCase{"DepositTooMuch", "d301\rr", 200, 300, 200, 300, kTooMuch},
        BankCase{"AllWouldPassTheLimit", "d1\rr", 1, 2147483647, 1, 2147483647, kTooMuch},
        BankCase{"WithdrawAllWouldPassTheLimit", "w1\rr", 2147483647, 1, 2147483647, 1, kTooMuch},
        BankCase{"SomeWouldPassTheLimit", "w100\rr", 2147483647, 2147483600, 2147483647, 2147483600,
                 kTooMuch},
        BankCase{"UpToTheLimitFits", "w47\rr", 2147483647, 2147483600, 2147483600, 2147483647, ""},
        BankCase{"OtherKeysShowTheScreenAgain", "xw2\rr", 500, 0, 498, 2, ""},
        BankCase{"TwoMovesInOneVisit", "w100\rd50\rr", 500, 0, 450, 50, ""}),
    [](const ::testing::TestParamInfo<BankCase>& info) { return std::string(info.param.Name); });

// A typed line keeps 255 characters: 300 nines are 255 of them on the
// screen and in the amount, which is too much as any other; the bank goes on.
TEST_F(ShopTest, AStreamOfDigitsIsKeptTo255AndIsTooMuch) {
  player.GoldInBank = 500;
  player.GoldOnHand = 7;
  StartDoor();
  // The 45 surplus nines must be dropped, not passed on as menu keys. The w2 behind them then
  // still works: 500 - 2 = 498 and 7 + 2 = 9.
  Type("d" + std::string(300, '9') + "\rw2\rr");
  ASSERT_FALSE(Run([&] { return shop.VisitBank(); }));
  EXPECT_EQ(Player().GoldInBank, 498);
  EXPECT_EQ(Player().GoldOnHand, 9);
  std::string screen = Screen();
  EXPECT_NE(screen.find(std::string(255, '9') + "\r\n" + kTooMuch), std::string::npos);
  EXPECT_EQ(screen.find(std::string(256, '9')), std::string::npos);
}

// The sysop's F3 while the amount is typed: the visit ends in the line, no
// gold moves and the bank's screen is not shown again.
TEST_F(ShopTest, TheSysopsF3WhileAnAmountIsTypedMovesNothing) {
  player.GoldInBank = 500;
  player.GoldOnHand = 100;
  StartDoor();
  Type("d5");
  // F3 waits until both scripts are used up, so the d and the 5 have been read and the visit is
  // waiting inside the amount line.
  host.onWait = [](FakePlatform& p) {
    if (p.line.script.empty() && p.console.script.empty()) p.console.PressF(3);
  };
  std::optional<ExitReport> exit = Run([&] { return shop.VisitBank(); });
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->Flag, 1);
  EXPECT_EQ(Occurrences(Screen(), "Tam's Bank"), 1u);
  EXPECT_NE(Screen().find("How much to deposit?"), std::string::npos);
  EXPECT_EQ(files.SavedPlayer().GoldInBank, 500);
  EXPECT_EQ(files.SavedPlayer().GoldOnHand, 100);
}

// The whole output is compared, so a stray blank or an echo of the r would fail. A positive
// balance has a blank where the minus sign would go: two blanks before 500, one before -3.
TEST_F(ShopTest, BankScreenShowsBothBalancesAndTheChoices) {
  player.GoldInBank = 500;
  player.GoldOnHand = -3;
  StartDoor();
  Type("r");
  ASSERT_FALSE(Run([&] { return shop.VisitBank(); }));
  EXPECT_EQ(Screen(),
            " \r\n \r\n \r\n                                Tam's Bank\r\n \r\n"
            "                          Gold in Bank:  500\r\n"
            "                          Gold on Hand: -3\r\n \r\n"
            "                                 (W)ithdraw\r\n"
            "                                 (D)eposit\r\n"
            "                                 (R)eturn\r\n");
}

}  // namespace
