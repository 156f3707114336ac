#pragma once
// A door directory and a game directory in a fresh temporary folder, with
// the node's configuration, the drop file and a player file, as VARN and
// the sysop would leave them.
#include <string>
#include <vector>

#include "door/PlayerRecord.h"

struct DropFileSetup {
  int PlayerNumber = 0;
  int AnsiLevel = 3;  // > 2 is ANSI
  std::string Fairy = "FAIRY NO";
  int TimeLeft = 60;
  std::string PlayerName;
  int Port = 1;  // 0 = local
  long Baud = 38400;
  std::string Driver = "FOSSIL";

  // The fourteen lines (index = line - 1); the unused ones hold filler.
  std::vector<std::string> Lines() const;
};

class DoorFixture {
 public:
  // The folder is named pawnshop-<use>-XXXXXX, so one left behind says whose it is.
  explicit DoorFixture(const std::string& use = "e2e");
  ~DoorFixture();
  DoorFixture(const DoorFixture&) = delete;
  DoorFixture& operator=(const DoorFixture&) = delete;

  std::string Root, DoorDir, GameDir;  // without a final slash

  std::string ConfigPath(int node = 1) const;
  std::string DropPath(int node = 1) const;
  std::string PlayerPath() const;

  // Game and door directories, four unused lines, then the port's IRQ 0.
  void WriteConfig(int node = 1) const;
  void WriteConfig(const std::vector<std::string>& lines, int node = 1) const;
  void WriteDropFile(const DropFileSetup& setup, int node = 1) const;
  void WriteDropFile(const std::vector<std::string>& lines, int node = 1) const;
  void WritePlayers(const std::vector<PlayerRecord>& players) const;
  PlayerRecord ReadPlayer(int recordNumber) const;
  std::string ReadFile(const std::string& path) const;
  void WriteFile(const std::string& path, const std::string& bytes) const;
  std::vector<std::string> ReadLines(const std::string& path) const;  // CR LF split
  bool Exists(const std::string& path) const;

  std::vector<std::string> Args(int node = 1) const;

  // The tests' one sample caller: Short Sword, Leather Vest, 10000 gold on
  // hand, level 5; the carried bytes all differ from each other, so one
  // that moves or is lost shows.
  static PlayerRecord MakePlayer(const std::string& playerName, const std::string& callerName);
};
