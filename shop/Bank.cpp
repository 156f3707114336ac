// Tam's bank: gold moved between hand and bank, the host game's own fields.
#include <cmath>

#include "door/NumberText.h"
#include "shop/RecordArithmetic.h"
#include "shop/Shop.h"

// A withdrawal or a deposit: the same steps with the fields exchanged.
struct Shop::BankMove {
  const char* Question;
  const char* BelowZero;
  int32_t& Source;
  int32_t& Target;
};

namespace {
const char kTooMuch[] = "|12|Ah ah aah... You don't have that much!";
}  // namespace

Visit Shop::VisitBank() {
  for (;;) {
    ClearWithLines(3);
    Print("|12|                                Tam's Bank");
    BlankLines(1);
    Print("                          |9|Gold in Bank: |12|" + NumberText(int64_t{Player().GoldInBank}));
    Print("                          |9|Gold on Hand: |12|" + NumberText(int64_t{Player().GoldOnHand}));
    BlankLines(1);
    Print("                                 |9|(|12|W|9|)|10|ithdraw");
    Print("                                 |9|(|12|D|9|)|10|eposit");
    Print("                                 |9|(|12|R|9|)|10|eturn");
    Outcome<KeyPress> key = Key();
    if (!key) return Visit::Ended;
    if (KeyIs(*key, 'R')) return Visit::Stay;
    Visit after = Visit::Stay;
    if (KeyIs(*key, 'W'))
      after = MoveGold({"|10|How much to withdraw? (|15|1|10| for all)",
                        "|12|Hmmmm..... Wouldn't that be like depositing??", Player().GoldInBank,
                        Player().GoldOnHand});
    else if (KeyIs(*key, 'D'))
      after = MoveGold({"|10|How much to deposit? (|15|1|10| for all)", "|12|That would be pretty darn stupid...",
                        Player().GoldOnHand, Player().GoldInBank});
    if (after != Visit::Stay) return after;
  }
}

Visit Shop::MoveGold(const BankMove& move) {
  BlankLines(1);
  Print(move.Question);
  Outcome<std::string> typed = door_.InputLine("");
  if (!typed) return Visit::Ended;
  double amount = ReadNumber(*typed);
  double source = move.Source, target = move.Target;
  // 1 moves the whole balance, but only after the too-much test.
  bool all = amount == 1 && amount <= source;
  // Each balance goes to its nearest whole number. Where that would make or
  // lose a gold piece (a half on both sides rounding the same way), the
  // amount is rounded once instead and leaves one field as it reaches the other.
  double moved = all ? source : amount;
  double newSource = std::nearbyint(source - moved);
  double newTarget = std::nearbyint(target + moved);
  if (newSource + newTarget != source + target) {
    moved = std::nearbyint(amount);
    newSource = source - moved;
    newTarget = target + moved;
  }
  // A move that would pass the 32-bit limit is refused: no gold made or lost.
  bool fits = FitsWhole32(newSource) && FitsWhole32(newTarget);
  if (amount > source || (amount >= 0 && !fits)) {
    Print(kTooMuch);
    return Pause(3);
  }
  if (amount < 0) {
    Print(move.BelowZero);
    return Pause(3);
  }
  move.Source = StoreWhole32(newSource);
  move.Target = StoreWhole32(newTarget);
  return Visit::Stay;
}
