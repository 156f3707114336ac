// The intro screens, the menu hub and the caller's current items.
#include "shop/Shop.h"

namespace {

// Leads the caller in and keeps the menu running. Enter shows the intro, which fills State.Stock,
// then MainMenu draws the menu, waits for a key and hands it to ServeMenuKey until a result other
// than Stay comes back. Each draw also looks up the held items again, since buying, selling and
// looting rely on their stored bonus, price or known flag.
const char* const kMenuEntries[] = {
    "|9|(|12|L|9|)|10|ook at inventory", "|9|(|12|B|9|)|10|uy Something",
    "|9|(|12|S|9|)|10|ell Something",    "|9|(|12|G|9|)|10|o to Bank",
    "|9|(|12|V|9|)|10|iew Stats",        "|9|(|12|A|9|)|10|ttack Tam",
    "|9|(|12|T|9|)|10|ell Tam a tip",    "|9|(|12|R|9|)|10|eturn to VARN",
};

}  // namespace

// SeedRandom must have run, as random_ is used without a check. Each draw has its own declarator,
// which fixes the order r1 to r4; four calls written as arguments of DrawStock could run in
// another order and change the stock that a fixed source gives.
Visit Shop::ShowIntro() {
  // Drawn before the intro, used after it.
  float r1 = random_->Next(), r2 = random_->Next(), r3 = random_->Next(), r4 = random_->Next();
  State.TipGiven = 0;

  ClearWithLines(4);
  Print("|9|    You follow a dirt path outside of town, knowing that it will take");
  Print("|9|    you to Tam's pawn shop, long known as the best place for bargains");
  Print("|9|    on quality weapons and armour.");
  BlankLines(1);
  if (PromptAndWait("|1|[|5|Press any key to continue|1|]") == Visit::Ended) return Visit::Ended;

  if (ShowCredits(5, "                           |9|  Tam's Pawn Shop |12|v|9|1.0", 4) == Visit::Ended) return Visit::Ended;
  State.Stock = DrawStock(r1, r2, r3, r4);
  return Visit::Stay;
}

void Shop::DrawMenu() {
  LookUpCurrentItems();
  ClearWithLines(5);
  Print("|9|                              Tam's Pawn Shop");
  BlankLines(1);
  for (const char* entry : kMenuEntries) Print(std::string(28, ' ') + entry);
}

Visit Shop::Enter() {
  if (ShowIntro() == Visit::Ended) return Visit::Ended;
  return MainMenu();
}

Visit Shop::MainMenu() {
  for (;;) {
    DrawMenu();
    Outcome<KeyPress> key = Key();
    if (!key) return Visit::Ended;
    // Stay means the feature is done and the menu comes back; LeaveShop and Ended pass up to Run.
    if (Visit visit = ServeMenuKey(*key); visit != Visit::Stay) return visit;
  }
}

// A key that names no choice draws the menu again.
Visit Shop::ServeMenuKey(const KeyPress& key) {
  if (KeyIs(key, 'A')) return FightShopkeeper();
  if (KeyIs(key, 'R')) return Visit::LeaveShop;
  if (KeyIs(key, 'L')) return ShowInventory();
  if (KeyIs(key, 'B')) return BuyItem();
  if (KeyIs(key, 'S')) return SellToShop();
  if (KeyIs(key, 'G')) return VisitBank();
  if (KeyIs(key, 'V')) return ShowStatistics();
  if (KeyIs(key, 'T')) return TellTip();
  return Visit::Stay;
}

void Shop::LookUpCurrentItems() {
  // A number outside the catalogue keeps the values seen last, and marks
  // the item unknown.
  int16_t w = Player().WeaponNumber;
  // The flag also guards the index into the 16 rows: 15 is still read, while -1 or 16 would reach
  // outside the array.
  State.CurrentWeaponKnown = InCatalogue(w);
  if (State.CurrentWeaponKnown) {
    State.CurrentWeaponPrice = ItemCatalogue[w].SellPrice;
    State.CurrentWeaponPower = ItemCatalogue[w].WeaponStrength;
  }
  int16_t a = Player().ArmourNumber;
  State.CurrentArmourKnown = InCatalogue(a);
  if (State.CurrentArmourKnown) {
    State.CurrentArmourPrice = ItemCatalogue[a].SellPrice;
    State.CurrentArmourPower = ItemCatalogue[a].ArmourDefence;
  }
}
