// Telling Tam a tip: once a visit, for 2 charm.
#include "door/Text.h"
#include "platform/DosFiles.h"
#include "shop/RecordArithmetic.h"
#include "door/NumberText.h"
#include "shop/Shop.h"
#include "shop/TipAdvert.h"

Visit Shop::TellTip() {
  if (State.TipGiven == 1) {
    BlankLines(1);
    Print("|10|You've already talked to Tem today!");
    BlankLines(1);
    return PromptAndWait("|9|[|5|Press any key to continue|9|]");
  }
  // Set before the screen: a visit that ends on it has used its tip.
  State.TipGiven = 1;
  NoteInHistory("told Tam a tip");
  if (ShowTipAdvert() == Visit::Ended) return Visit::Ended;
  BlankLines(1);
  Print("|4|Thanks I will try it out.  |12|For your help, you get 2 Charm.");
  BlankLines(1);
  if (PromptAndWait("|9|[|5|Press any key to continue|9|]") == Visit::Ended) return Visit::Ended;
  // Only after the last key.
  Player().Charm = ClampToInt16(int64_t{Player().Charm} + 2);
  return Visit::Stay;
}

Visit Shop::ShowTipAdvert() {
  Outcome<std::vector<std::string>> own = OwnTipAdvert();
  if (own.Flow() == Visit::Ended) return Visit::Ended;
  door_.ClearScreen();
  if (own) {
    for (const std::string& line : *own) Print(line);
  } else {
    for (const std::string& row : TipBannerFirstBlock()) Print(row);
    BlankLines(1);
    for (const std::string& row : TipBannerSecondBlock()) Print(row);
    BlankLines(1);
    for (const std::string& line : TipAdvertText()) Print(line);
  }
  BlankLines(1);
  return PromptAndWait("|9|[|5|Press any key to continue|9|]");
}

Outcome<std::vector<std::string>> Shop::OwnTipAdvert() {
  std::string path = door_.Command().DoorPath + "\\" + TipAdvertFileName;
  if (!DosFileExists(path)) return StepGivenUp;
  // One plain try: nobody else writes it, and a broken file costs the
  // caller no wait, only the sysop's advert.
  std::string what = "Tip advert " + ResolvePath(path) + " not shown";
  return door_.RunStep({StepTries::Once, OnGiveUp::Log, what}, [&] {
    DosFile file = DosFile::Open(path, OpenMode::Input);
    std::vector<std::string> lines = ReadTextLines(file, TipAdvertMaxLines, TipAdvertMaxBytes);
    file.Close();
    return lines;
  });
}
