#pragma once
// A door run on the fakes over real files: a game directory and a door
// directory in a fresh temporary folder, which is the current directory
// while the test runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FakePlatform.h"
#include "door/Door.h"
#include "door/ErrorLog.h"
#include "door/PlayerRecord.h"
#include "platform/RuntimeError.h"

namespace doortest {

// The run-time error number `f` raises; 0 when it raises none.
inline int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.Number;
  }
  return 0;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
inline std::string JoinLines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}
// Lines ended by CR LF.
inline std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  if (at < text.size()) lines.push_back(text.substr(at));
  return lines;
}

// The drop file as VARN writes it, line by line (index = line - 1).
struct DropFileLines {
  std::vector<std::string> Lines{"0",      "3",        "drop line 3", "FAIRY NO",  "30",
                                 "Bob",    "line 7",   "line 8",      "0",         "38400",
                                 "0",      "FOSSIL",   "line 13",     "line 14"};
  std::string& operator[](int line) { return Lines.at(line - 1); }
};

// A record whose unnamed bytes all differ from zero and from each other, so
// that a carried byte that moves or is lost shows.
inline PlayerRecord MakeRecord(const std::string& playerName, const std::string& callerName) {
  PlayerRecord r;
  for (size_t i = 0; i < PlayerRecord::Size; ++i) r.Raw[i] = static_cast<uint8_t>(i * 7 + 3);
  r.Raw[173] = 5;
  r.Raw[182] = 25;
  r = DecodePlayerRecord(std::string(reinterpret_cast<const char*>(r.Raw.data()), r.Raw.size()));
  r.PlayerName = PadText(playerName, 20);
  r.CallerName = PadText(callerName, 50);
  r.WeaponName = PadText("Stick", 20);
  r.ArmourName = PadText("Coat", 20);
  r.HitPoints = 25;
  r.MaxHitPoints = 40;
  r.Experience = 1500;
  r.GoldOnHand = 200;
  r.Strength = 12;
  r.Defence = 10;
  r.Charm = 3;
  r.Gems = 0;
  r.HsFlag = 0;
  r.DefeatCode = 1;
  return r;
}

class DoorTest : public ::testing::Test {
 public:  // the failure table's steps arrange a test through it
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pawnshop-door-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    gameDir = root + "/game/";
    doorDir = root + "/door";
    std::filesystem::create_directories(gameDir);
    std::filesystem::create_directories(doorDir);
    savedCwd = std::filesystem::current_path();
    std::filesystem::current_path(root);
    host.clock.Set(2024, 3, 5, 10, 0, 0);
    door.State.DoorName = PadText("Tam's Pawn Shop", 30);
    door.State.DoorVersion = PadText(" v1.0", 10);
    door.State.LockBoundMs = 5;
    door.State.CommandLine = "/CP" + doorDir + " /N1";
    WriteConfig();
    WriteDrop();
    WritePlayers({MakeRecord("Bob", "Bob the Caller")});
  }
  void TearDown() override {
    std::filesystem::current_path(savedCwd);
    std::error_code ec;
    std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root, ec);
  }

  void WriteConfig(std::vector<std::string> lines = {}) {
    if (lines.empty()) lines = {gameDir, doorDir, "three", "four", "five", "six", "0"};
    WriteFile(doorDir + "/BRIMOX1.DAT", JoinLines(lines));
  }
  void WriteDrop() { WriteFile(DropPath(), JoinLines(drop.Lines)); }
  void WritePlayers(const std::vector<PlayerRecord>& records) {
    std::string bytes;
    for (const PlayerRecord& r : records) bytes += EncodePlayerRecord(r);
    WriteFile(PlayerPath(), bytes);
  }

  std::string DropPath() const { return gameDir + "INFO.1"; }
  std::string PlayerPath() const { return gameDir + "PLAYER.DAT"; }
  std::string FrameworkLog() const { return ReadFile(doorDir + "/BRIMOX.ERR"); }
  std::string CurrentDirLog() const { return ReadFile(root + "/BRIMOX.ERR"); }
  std::string PlayerBytes() const { return ReadFile(PlayerPath()); }

  // The log line a fatal condition writes at the fake clock's time `at`.
  static std::string LogLine(int hour, int minute, int second, const std::string& message) {
    LocalTime t;
    t.Year = 2024, t.Month = 3, t.Day = 5, t.Hour = hour, t.Minute = minute, t.Second = second;
    return ErrorLogLine(t, message);
  }

  // Runs until the door exits; nullopt when it returns instead.
  std::optional<DoorExit> Run(const std::function<void()>& action) {
    try {
      action();
    } catch (const DoorExit& e) {
      return e;
    }
    return std::nullopt;
  }
  std::optional<DoorExit> Start() {
    return Run([&] { door.StartDoor(); });
  }
  // Starts, then takes keys until the door exits.
  std::optional<DoorExit> StartAndWaitForKeys(int maxKeys = 1000) {
    return Run([&] {
      door.StartDoor();
      for (int i = 0; i < maxKeys; ++i) door.GetKey();
    });
  }

  // Remote mode over the fake FOSSIL driver, with a plain caller.
  void UseRemoteLine() {
    drop[2] = "0";
    drop[9] = "1";
    WriteDrop();
  }

  FakePlatform host;
  Door door{host};
  DropFileLines drop;
  std::string root, gameDir, doorDir;
  std::filesystem::path savedCwd;
};

}  // namespace doortest
