#pragma once
// The shop's node in a fresh temporary folder, as the sysop and VARN leave
// it: BRIMOX1.DAT, INFO.1 and PLAYER.DAT.
#include <string>

#include "DoorFixture.h"
#include "door/PlayerRecord.h"

struct ShopFiles : DoorFixture {
  ShopFiles() : DoorFixture("shop") {}

  // Node 1; the caller on a FOSSIL line (port 1) with an ANSI terminal.
  void Write(const PlayerRecord& player, const std::string& dropName) const;
  PlayerRecord SavedPlayer() const { return ReadPlayer(1); }
};

// The fixture's caller Bob (Short Sword, Leather Vest, gold on hand and in
// bank) at level 15, with fights and gems left and no carried bytes.
PlayerRecord SamplePlayer();
