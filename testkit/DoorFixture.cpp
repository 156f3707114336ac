/*
 * Builds a throwaway door installation on disk for a test and removes it again. The constructor
 * makes a unique folder with a door and a game directory; the path methods name the files in them,
 * the writers fill those files and the readers bring back what a program left there. No file
 * exists until a writer is called, so the test chooses what the door finds.
 */
#include "DoorFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "FileText.h"

namespace fs = std::filesystem;

// The place in the list is the meaning: the time left must stay fifth and the baud rate tenth, so
// the unused lines need their filler.
std::vector<std::string> DropFileSetup::Lines() const {
  return {std::to_string(PlayerNumber), std::to_string(AnsiLevel), "line3", Fairy, std::to_string(TimeLeft),
          PlayerName, "line7", "line8", std::to_string(Port), std::to_string(Baud), "0", Driver, "line13",
          "line14"};
}

DoorFixture::DoorFixture(const std::string& use) {
  std::string tmpl = (fs::temp_directory_path() / ("pawnshop-" + use + "-XXXXXX")).string();
  // mkdtemp replaces the six X's in the buffer itself, so the folder's real name is known only
  // after the call.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  Root = tmpl;
  DoorDir = Root + "/door";
  GameDir = Root + "/game";
  fs::create_directories(DoorDir);
  fs::create_directories(GameDir);
}

DoorFixture::~DoorFixture() {
  // Tests take permissions away to make writes fail; the clean-up needs them back.
  std::error_code ec;
  // Root comes first because the other two can only be reached through it. Errors go to ec, so the
  // destructor does not throw over a folder that is already gone.
  for (const std::string& dir : {Root, DoorDir, GameDir})
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(Root, ec);
}

std::string DoorFixture::ConfigPath(int node) const { return DoorDir + "/BRIMOX" + std::to_string(node) + ".DAT"; }
std::string DoorFixture::DropPath(int node) const { return GameDir + "/INFO." + std::to_string(node); }
std::string DoorFixture::PlayerPath() const { return GameDir + "/PLAYER.DAT"; }

void DoorFixture::WriteFile(const std::string& path, const std::string& bytes) const {
  testkit::WriteFile(path, bytes);
}
std::string DoorFixture::ReadFile(const std::string& path) const { return testkit::ReadFile(path); }
bool DoorFixture::Exists(const std::string& path) const { return testkit::Exists(path); }
std::vector<std::string> DoorFixture::ReadLines(const std::string& path) const {
  return testkit::SplitCrLf(ReadFile(path));
}

void DoorFixture::WriteConfig(int node) const {
  // The directories are kept without a final slash, so it is added here.
  WriteConfig({GameDir + "/", DoorDir + "/", "unused", "unused", "unused", "unused", "0"}, node);
}
void DoorFixture::WriteConfig(const std::vector<std::string>& lines, int node) const {
  WriteFile(ConfigPath(node), testkit::JoinLines(lines));
}

void DoorFixture::WriteDropFile(const DropFileSetup& setup, int node) const { WriteDropFile(setup.Lines(), node); }
void DoorFixture::WriteDropFile(const std::vector<std::string>& lines, int node) const {
  WriteFile(DropPath(node), testkit::JoinLines(lines));
}

void DoorFixture::WritePlayers(const std::vector<PlayerRecord>& players) const {
  std::string bytes;
  // Records follow each other with no separator: the first in the list is number 1 for ReadPlayer.
  for (const auto& p : players) bytes += EncodePlayerRecord(p);
  WriteFile(PlayerPath(), bytes);
}

PlayerRecord DoorFixture::ReadPlayer(int recordNumber) const {
  std::string all = ReadFile(PlayerPath());
  // Record 1 starts at offset 0 and record 3 at twice the record size. Number 0 wraps to a huge
  // offset and fails the same check as a number past the end.
  size_t off = static_cast<size_t>(recordNumber - 1) * PlayerRecord::Size;
  if (off >= all.size()) throw std::runtime_error("no such record");
  return DecodePlayerRecord(std::string_view(all).substr(off, PlayerRecord::Size));
}

std::vector<std::string> DoorFixture::Args(int node) const {
  return {"/CP" + DoorDir, "/N" + std::to_string(node)};
}

// The figures are the same on every call; only the names differ. Raw gets 1, 8, 15 and so on,
// modulo 256, a pattern that repeats only after 256 bytes, so a shifted byte shows.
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
