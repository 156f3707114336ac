#include "DoorFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

DoorFixture::DoorFixture() {
  std::string tmpl = (fs::temp_directory_path() / "pawnshop-e2e-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  Root = tmpl;
  DoorDir = Root + "/door";
  GameDir = Root + "/game";
  fs::create_directories(DoorDir);
  fs::create_directories(GameDir);
}

DoorFixture::~DoorFixture() {
  std::error_code ec;
  fs::permissions(GameDir, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(Root, ec);
}

void DoorFixture::WriteFile(const std::string& path, const std::string& bytes) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string DoorFixture::ReadFile(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool DoorFixture::Exists(const std::string& path) const { return fs::exists(path); }

std::vector<std::string> DoorFixture::ReadLines(const std::string& path) const {
  std::string all = ReadFile(path);
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(all.substr(pos));
      break;
    }
    lines.push_back(all.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

void DoorFixture::WriteConfig(int node) {
  std::string text = GameDir + "/\r\n" + DoorDir + "/\r\n" + "unused\r\nunused\r\nunused\r\nunused\r\n0\r\n";
  WriteFile(DoorDir + "/BRIMOX" + std::to_string(node) + ".DAT", text);
}

void DoorFixture::WriteDropFile(const DropFileSpec& d, int node) {
  std::ostringstream s;
  s << d.PlayerNumber << "\r\n"
    << d.AnsiLevel << "\r\n"
    << "line3\r\n"
    << d.Fairy << "\r\n"
    << d.TimeLeft << "\r\n"
    << d.PlayerName << "\r\n"
    << "line7\r\nline8\r\n"
    << d.Port << "\r\n"
    << d.Baud << "\r\n"
    << "0\r\n"
    << d.Driver << "\r\n"
    << "line13\r\nline14\r\n";
  WriteFile(GameDir + "/INFO." + std::to_string(node), s.str());
}

void DoorFixture::WritePlayers(const std::vector<PlayerRecord>& players) {
  std::string bytes;
  for (const auto& p : players) bytes += EncodePlayerRecord(p);
  WriteFile(GameDir + "/PLAYER.DAT", bytes);
}

PlayerRecord DoorFixture::ReadPlayer(int recordNumber) const {
  std::string all = ReadFile(GameDir + "/PLAYER.DAT");
  size_t off = static_cast<size_t>(recordNumber - 1) * PlayerRecord::Size;
  if (off >= all.size()) throw std::runtime_error("no such record");
  return DecodePlayerRecord(std::string_view(all).substr(off, PlayerRecord::Size));
}

std::vector<std::string> DoorFixture::Args(int node) const {
  return {"/CP" + DoorDir, "/N" + std::to_string(node)};
}

PlayerRecord DoorFixture::MakePlayer(const std::string& playerName, const std::string& callerName) {
  PlayerRecord r;
  r.PlayerName = PadText(playerName, 20);
  r.CallerName = PadText(callerName, 50);
  r.WeaponName = PadText("Short Sword", 20);
  r.ArmourName = PadText("Leather Vest", 20);
  r.HitPoints = 35;
  r.MaxHitPoints = 40;
  r.WeaponNumber = 3;
  r.ArmourNumber = 3;
  r.Strength = 100;
  r.Defence = 50;
  r.Charm = 5;
  r.Level = 5;
  r.GoldOnHand = 10000;
  r.GoldInBank = 500;
  r.Experience = 1500;
  // Carried bytes the door must hand back untouched.
  for (size_t i = 0; i < PlayerRecord::Size; ++i) r.Raw[i] = static_cast<uint8_t>(i * 7 + 1);
  return r;
}
