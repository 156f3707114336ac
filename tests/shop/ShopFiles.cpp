#include "ShopFiles.h"

void ShopFiles::Write(const PlayerRecord& player, const std::string& dropName) const {
  WriteConfig();
  WriteDropFile(DropFileSetup{.PlayerName = dropName});
  WritePlayers({player});
}

PlayerRecord SamplePlayer() {
  PlayerRecord r = DoorFixture::MakePlayer("Bob", "Bob the Caller");
  r.Raw = {};  // the shop's checks read the carried bytes as zeros
  r.Level = 15;
  r.ForestFights = 12;
  r.PlayerFights = 3;
  r.Gems = 2;
  return r;
}
