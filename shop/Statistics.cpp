// The caller's figures as they stand now; changes nothing.
#include "door/NumberText.h"
#include "door/PlayerRecord.h"
#include "shop/Shop.h"

// Clears the screen, prints the figures as one screenful and ends on the key wait. That wait's
// Visit result is returned unchanged, so a visit that ends at the prompt is passed on to the
// calling code.
Visit Shop::ShowStatistics() {
  const PlayerRecord& p = Player();
  // The int64_t parameter lets integer fields of different widths share one helper: each widens
  // without loss.
  auto number = [](int64_t value) { return NumberText(value); };
  ClearWithLines(1);
  // A local copy, since the conversion on the next line is handed the string itself; the player's
  // record keeps its stored name.
  std::string name = PadText(p.PlayerName, 20);
  door_.ConvertHostCodes(name);
  Print("|10|                        Player Statistics for |9|" + name);
  BlankLines(1);
  Print("      |10|Experience   |9|: |15|" + number(p.Experience));
  Print("      |10|Level        |9|: |15|" + number(p.Level));
  Print("      |10|Hit Points|9|   : |15|" + number(p.HitPoints) + " /" + number(p.MaxHitPoints));
  Print("      |10|Forest Fights|9|: |15|" + number(p.ForestFights));
  Print("      |10|Player Fights|9|: |15|" + number(p.PlayerFights));
  Print("      |10|Gold on Hand |9|: |15|" + number(p.GoldOnHand));
  Print("      |10|Gold in Bank|9| : |15|" + number(p.GoldInBank));
  Print("      |10|Weapon       |9|:  |15|" + PadText(p.WeaponName, 20));
  Print("      |10|Strength     |9|: |15|" + number(p.Strength));
  Print("      |10|Armour       |9|:  |15|" + PadText(p.ArmourName, 20));
  Print("      |10|Defense      |9|: |15|" + number(p.Defence));
  Print("      |10|Charm        |9|: |15|" + number(p.Charm));
  Print("      |10|Gems        |9| : |15|" + number(p.Gems));
  BlankLines(1);
  return PromptAndWait("|9|[|5|Press any key to continue|9|]");
}
