#include "ShopFiles.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

ShopFiles::ShopFiles() {
  std::string pattern = (fs::temp_directory_path() / "pawnshop-shop-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  Root = pattern;
  DoorDir = Root + "/door";
  GameDir = Root + "/game";
  fs::create_directories(DoorDir);
  fs::create_directories(GameDir);
}

ShopFiles::~ShopFiles() {
  std::error_code ignored;
  fs::remove_all(Root, ignored);
}

void ShopFiles::Write(const PlayerRecord& player, const std::string& dropName) const {
  Put(DoorDir + "/BRIMOX1.DAT",
      GameDir + "/\r\n" + DoorDir + "/\r\nthree\r\nfour\r\nfive\r\nsix\r\n0\r\n");
  Put(GameDir + "/INFO.1", "0\r\n3\r\nline 3\r\nFAIRY NO\r\n60\r\n" + dropName +
                               "\r\nline 7\r\nline 8\r\n1\r\n38400\r\n0\r\nFOSSIL\r\nline 13\r\nline 14\r\n");
  Put(GameDir + "/PLAYER.DAT", EncodePlayerRecord(player));
}

std::string ShopFiles::Read(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void ShopFiles::Put(const std::string& path, const std::string& bytes) const {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool ShopFiles::Exists(const std::string& path) const { return fs::exists(path); }

PlayerRecord ShopFiles::SavedPlayer() const {
  return DecodePlayerRecord(Read(GameDir + "/PLAYER.DAT").substr(0, PlayerRecord::Size));
}

PlayerRecord SamplePlayer() {
  PlayerRecord r = DecodePlayerRecord(std::string(PlayerRecord::Size, '\0'));
  r.PlayerName = PadText("Bob", 20);
  r.CallerName = PadText("Bob the Caller", 50);
  r.HitPoints = 35;
  r.MaxHitPoints = 40;
  r.WeaponNumber = 3;
  r.WeaponName = PadText("Short Sword", 20);
  r.ArmourNumber = 3;
  r.ArmourName = PadText("Leather Vest", 20);
  r.Strength = 100;
  r.Defence = 50;
  r.Charm = 5;
  r.Level = 15;
  r.GoldOnHand = 10000;
  r.GoldInBank = 500;
  r.Experience = 1500;
  r.ForestFights = 12;
  r.PlayerFights = 3;
  r.Gems = 2;
  return r;
}
