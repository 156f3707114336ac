// Selling the caller's weapon or armour to Tam at its catalogue price.
#include "door/NumberText.h"
#include "door/PlayerRecord.h"
#include "shop/RecordArithmetic.h"
#include "door/Text.h"
#include "shop/Shop.h"

Visit Shop::SellToShop() {
  for (;;) {
    ClearWithLines(5);
    Print("                     |14|What would you like to sell to me?");
    BlankLines(1);
    Print("                              |9|(|12|W|9|)|10|eapon");
    Print("                              |9|(|12|A|9|)|10|rmour");
    Print("                              |9|(|12|N|9|)|10|evermind");
    Outcome<KeyPress> choice = Key();
    if (!choice) return Visit::Ended;
    BlankLines(1);
    if (choice->Is(KeyPress::Kind::Enter) || KeyIs(*choice, 'N')) return Visit::Stay;
    // Any other key leads to no offer: the screen is shown again.
    if (KeyIs(*choice, 'W') || KeyIs(*choice, 'A')) return OfferSale(KeyIs(*choice, 'W'));
  }
}

Visit Shop::OfferSale(bool weapon) {
  if (!CanReplaceHeldItem(weapon)) {
    BlankLines(1);
    return PromptAndWait("|1|[|5|Press any key to continue|1|]");
  }
  PlayerRecord& p = Player();
  double price = weapon ? State.CurrentWeaponPrice : State.CurrentArmourPrice;
  Print("|10|    I will give you|15|" + NumberText(price) + "|10| gold for your |15|" +
        (weapon ? p.WeaponName : p.ArmourName));
  BlankLines(1);
  Print("|10|    Agreed? Y/|9|[|10|N|9|]");
  BlankLines(1);
  Outcome<KeyPress> answer = Key();
  if (!answer) return Visit::Ended;
  if (KeyIs(*answer, 'Y')) {
    Print("|10|    Fantastic!");
    // Noted before the swap below, which overwrites the name.
    NoteInHistory("sold " + TrimRight(weapon ? p.WeaponName : p.ArmourName) + " for " + TrimBlanks(NumberText(price)));
    if (weapon) {
      p.Strength = ClampToInt16(int64_t{p.Strength} - State.CurrentWeaponPower);
      // Number 0 lies inside the catalogue, so the next lookup counts the slot as known and a new
      // weapon can be bought.
      p.WeaponNumber = 0;
      p.WeaponName = PadText("Mighty Fists", 20);
    } else {
      p.Defence = ClampToInt16(int64_t{p.Defence} - State.CurrentArmourPower);
      p.ArmourNumber = 0;
      p.ArmourName = PadText("Buck Nekkid", 20);
    }
    // The sum is made in double, so 2,000,000,000 + 200,000,000 does not overflow but is held at
    // 2,147,483,647.
    p.GoldOnHand = StoreWhole32(p.GoldOnHand + price);
  } else {
    Print("|10|    Okay, your loss...");
  }
  BlankLines(1);
  return PromptAndWait("|1|[|5|Press any key to continue|1|]");
}
