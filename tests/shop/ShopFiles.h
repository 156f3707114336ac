#pragma once
// A fresh temporary folder holding a door directory and a game directory as
// the sysop and VARN leave them: BRIMOX1.DAT, INFO.1 and PLAYER.DAT.
#include <string>

#include "door/PlayerRecord.h"

struct ShopFiles {
  ShopFiles();
  ~ShopFiles();
  ShopFiles(const ShopFiles&) = delete;
  ShopFiles& operator=(const ShopFiles&) = delete;

  // Node 1; the caller on a FOSSIL line (port 1) with an ANSI terminal.
  void Write(const PlayerRecord& player, const std::string& dropName) const;

  std::string Read(const std::string& path) const;
  void Put(const std::string& path, const std::string& bytes) const;
  bool Exists(const std::string& path) const;
  PlayerRecord SavedPlayer() const;

  std::string Root, DoorDir, GameDir;  // the directories without a final slash
};

// A caller with a Short Sword and a Leather Vest, gold on hand and in bank.
PlayerRecord SamplePlayer();
