// After beating Tam: take one item of the stock for nothing, then leave.
#include "door/Text.h"
#include "door/NumberText.h"
#include "shop/Shop.h"

namespace {
// Shows the numbered stock until the caller takes one item or picks N, then prints the farewell. A
// swap goes through CanReplaceHeldItem and TakeStockItem, as a purchase does, but no gold moves.
// LeaveAfter turns the last wait into leaving the shop, unless the door ended the visit during it.
const char kWeaponTaken[] =
    "|10|    You wield your newly acquired weapon. '|14|Feels nice,|10|' you say to yourself.";
const char kArmourTaken[] =
    "|10|    You put on your newly acquired armour. '|14|Fits great,|10|' you say to yourself.";
}  // namespace

// Always ends the visit.
Visit Shop::LootShopkeeper() {
  for (;;) {
    ClearWithLines(3);
    Print("|9|    Having Tam at your mercy, you realize that you can steal something.");
    Print("|9|    What do you want to take?");
    BlankLines(1);
    PrintStockLines(StockListForm::Numbered);
    Print("              |7|(|15|N|7|)|15|one");
    BlankLines(1);
    Outcome<KeyPress> key = Key();
    if (!key) return Visit::Ended;
    if (KeyIs(*key, 'N')) break;
    if (int k = SlotOfKey(*key); k >= 0) {
      // A refusal does not use up the choice: a caller whose weapon is unknown can still take slot
      // 3 or 4 if the armour is known.
      if (!CanReplaceHeldItem(IsWeaponSlot(k))) {
        BlankLines(1);
        if (PromptAndWait("|9|[|5|Press any key to continue|9|]") == Visit::Ended) return Visit::Ended;
        continue;
      }
      TakeStockItem(k);
      NoteInHistory("took " + TrimRight(State.Stock[k].ItemName) + " from Tam");
      Print(IsWeaponSlot(k) ? kWeaponTaken : kArmourTaken);
      BlankLines(1);
      if (PromptAndWait("|9|[|5|Press any key to continue|9|]") == Visit::Ended) return Visit::Ended;
      BlankLines(1);
      Print("|10|    You are about to take something else,when you think you hear someone coming.");
      // The loop must stop after one item: State still holds the replaced item's bonus, so a
      // second swap of that kind would subtract the wrong one.
      break;
    }
  }
  Print("|9|    As you leave, Tam  vows to avenge your attack.  You laugh, and reply,");
  Print("|9|    '|14|I'll bet you won't even remember it tommorrow!|9|' You leave Tam laying");
  Print("|9|    on the floor, for the next customer to find.");
  BlankLines(1);
  return LeaveAfter(PromptAndWait("|1|[|5|Press any key to continue|1|]"));
}
