#pragma once
// A door directory and a game directory in a fresh temporary folder, with
// the node's configuration, the drop file and a player file, as VARN and
// the sysop would leave them.
#include <string>
#include <vector>

#include "door/PlayerRecord.h"

struct DropFileSpec {
  int PlayerNumber = 0;
  int AnsiLevel = 3;  // > 2 is ANSI
  std::string Fairy = "FAIRY NO";
  int TimeLeft = 60;
  std::string PlayerName;
  int Port = 1;  // 0 = local
  long Baud = 38400;
  std::string Driver = "FOSSIL";
};

class DoorFixture {
 public:
  DoorFixture();
  ~DoorFixture();

  std::string Root, DoorDir, GameDir;

  void WriteConfig(int node = 1);
  void WriteDropFile(const DropFileSpec& spec, int node = 1);
  void WritePlayers(const std::vector<PlayerRecord>& players);
  PlayerRecord ReadPlayer(int recordNumber) const;
  std::string ReadFile(const std::string& path) const;
  void WriteFile(const std::string& path, const std::string& bytes) const;
  std::vector<std::string> ReadLines(const std::string& path) const;  // CR LF split
  bool Exists(const std::string& path) const;

  std::vector<std::string> Args(int node = 1) const;

  static PlayerRecord MakePlayer(const std::string& playerName, const std::string& callerName);
};
