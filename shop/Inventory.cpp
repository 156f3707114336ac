// Looking at the visit's stock, and buying from it.
#include "door/NumberText.h"
#include "door/PlayerRecord.h"
#include "shop/RecordArithmetic.h"
#include "door/Text.h"
#include "shop/Shop.h"

namespace {

// Lists the visit's four stock slots and carries out a purchase: pick a slot, check that the held
// item may go, quote the price, check the gold, then pay and swap. The slots in State.Stock are
// filled by ShowIntro; the held item's known flag and bonus come from LookUpCurrentItems, which
// runs at every menu draw. TakeStockItem leaves those held-item values as they were, so the menu
// must be drawn again before another swap of the same kind.
constexpr size_t kNameColumns = 26;
constexpr size_t kRecordNameWidth = 20;

// Per slot: the name's colour code, which is also the price's.
const char* const kSlotColour[] = {"|9|", "|12|", "|9|", "|12|"};

// Index 0 is shown as 1, matching SlotOfKey, which turns the key 1 back into index 0.
std::string StockLinePrefix(int slotIndex, bool numbered) {
  if (!numbered) return std::string(15, ' ') + kSlotColour[slotIndex];
  return std::string(12, ' ') + "|7|  " + std::to_string(slotIndex + 1) + ". " + kSlotColour[slotIndex];
}

}  // namespace

void Shop::PrintStockLines(StockListForm form) {
  for (int k = 0; k < 4; ++k) {
    const StockSlot& slot = State.Stock[k];
    PrintOpen(StockLinePrefix(k, form == StockListForm::Numbered) + slot.ItemName);
    // Pads the name to 26 columns so that the prices line up: an 11-character name gets 15 blanks,
    // one of 26 or more gets none.
    for (size_t i = slot.ItemName.size(); i < kNameColumns; ++i) PrintOpen("|15| ");
    Print(std::string("|10|Price: ") + kSlotColour[k] + NumberText(slot.Price));
  }
}

// An item outside the catalogue has no known bonus to take away or price to
// pay: swapping or selling it would make or lose strength, defence or gold.
bool Shop::CanReplaceHeldItem(bool weapon) {
  // On refusal the message is printed without a wait, so the calling method must hold the screen
  // before it is cleared.
  if (weapon ? State.CurrentWeaponKnown : State.CurrentArmourKnown) return true;
  const std::string& name = weapon ? Player().WeaponName : Player().ArmourName;
  Print("|12|   Tam has never seen the like of your |15|" + TrimRight(name) + "|12|: it stays with you.");
  return false;
}

// Buying and looting alike: the new item replaces the old, whose bonus goes.
void Shop::TakeStockItem(int slotIndex) {
  const StockSlot& slot = State.Stock[slotIndex];
  PlayerRecord& p = Player();
  if (IsWeaponSlot(slotIndex)) {
    p.WeaponNumber = slot.ItemNumber;
    p.WeaponName = PadText(slot.ItemName, kRecordNameWidth);
    // The old bonus goes and the new one comes in a single sum, clamped once at the end: strength
    // 50 with a bonus of 10 swapped for 25 gives 65. Clamping between the two steps could lose
    // points near the limits.
    p.Strength = ClampToInt16(int64_t{p.Strength} - State.CurrentWeaponPower + slot.Power);
  } else {
    p.ArmourNumber = slot.ItemNumber;
    p.ArmourName = PadText(slot.ItemName, kRecordNameWidth);
    p.Defence = ClampToInt16(int64_t{p.Defence} - State.CurrentArmourPower + slot.Power);
  }
}

Visit Shop::ShowInventory() {
  ClearWithLines(3);
  Print("|5|    Here is my current inventory.  Sorry it is so limited.  I buy your");
  Print("|5|    items at the same prices as my competitors, King Arthur and Abdul,");
  Print("|5|    yet I sell items at only 125% of their selling price. For example,");
  Print("|5|    an Able's  Sword sells  for 200,000  gold, and I  turn around  and");
  Print("|5|    offer it to you for only 250,000 gold.  Let's see Arthur and Abdul");
  Print("|5|    top that!");
  BlankLines(1);
  PrintStockLines(StockListForm::Inventory);
  BlankLines(1);
  return PromptAndWait("|1|[|5|Press any key to continue|1|]");
}

Visit Shop::BuyItem() {
  int k = -1;
  while (k < 0) {
    ClearWithLines(3);
    PrintStockLines(StockListForm::Numbered);
    BlankLines(1);
    Print("|5|                 Gold: " + NumberText(int64_t{Player().GoldOnHand}));
    BlankLines(1);
    Print("|14|   Which item would you like to buy? |2|(|10|ENTER for none|2|)");
    Outcome<KeyPress> key = Key();
    if (!key) return Visit::Ended;
    if (key->Is(KeyPress::Kind::Enter)) return Visit::Stay;
    BlankLines(1);
    // A key other than Enter and 1 to 4 gives -1 here, which shows the list again.
    k = SlotOfKey(*key);
  }
  if (!CanReplaceHeldItem(IsWeaponSlot(k))) return Pause(3);
  const StockSlot& slot = State.Stock[k];
  Print("|10|   That will cost you |15|" + NumberText(slot.Price) + "|10| gold. Buy it? Y/|9|[|10|N|9|]");
  Outcome<KeyPress> answer = Key();
  if (!answer) return Visit::Ended;
  if (answer->Is(KeyPress::Kind::Enter) || KeyIs(*answer, 'N')) return Visit::Stay;
  // Gold equal to the price is enough. The check must come before the subtraction, which could
  // otherwise store a negative balance.
  if (static_cast<double>(Player().GoldOnHand) < slot.Price) {
    Print("|12|   You don't have that much!");
    return Pause(3);
  }
  Player().GoldOnHand = StoreWhole32(Player().GoldOnHand - slot.Price);
  TakeStockItem(k);
  NoteInHistory("bought " + TrimRight(slot.ItemName) + " for " + TrimBlanks(NumberText(slot.Price)));
  BlankLines(1);
  Print("|9|   Here you go!");
  BlankLines(1);
  return PromptAndWait("|1|[|5|Press any key to continue|1|]");
}
