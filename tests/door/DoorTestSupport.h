#pragma once
// A door run on the fakes over real files: a game directory and a door
// directory in a fresh temporary folder, which is the current directory
// while the test runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "DoorFixture.h"
#include "FakePlatform.h"
#include "FileText.h"
#include "OutcomeTesting.h"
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

using testkit::JoinLines;
using testkit::ReadFile;
using testkit::SplitCrLf;
using testkit::WriteFile;

// The bottom row of the local screen's window: where a move far down stops
// (on a copy, so the door's own cursor stays).
inline int WindowBottom(const LocalScreen& screen) {
  LocalScreen probe = screen;
  probe.LocalWrite("\x1b[99;1H");
  return probe.Cursor().Row;
}

// The drop file as VARN writes it, line by line (index = line - 1): Bob,
// local, 30 minutes left.
struct DropFileLines {
  std::vector<std::string> Lines = DropFileSetup{.TimeLeft = 30, .PlayerName = "Bob", .Port = 0}.Lines();
  std::string& operator[](int line) { return Lines.at(line - 1); }
};

class DoorTest : public ::testing::Test {
 public:  // the failure table's steps arrange a test through it
  void SetUp() override {
    savedCwd = std::filesystem::current_path();
    std::filesystem::current_path(root);
    host.clock.Set(2024, 3, 5, 10, 0, 0);
    door.Prepare(setup);
    WriteConfig();
    WriteDrop();
    WritePlayers({DoorFixture::MakePlayer("Bob", "Bob the Caller")});
  }
  void TearDown() override {
    std::filesystem::current_path(savedCwd);
  }

  void WriteConfig(std::vector<std::string> lines = {}) {
    if (lines.empty()) lines = {gameDir, doorDir, "three", "four", "five", "six", "0"};
    files.WriteConfig(lines);
  }
  void WriteDrop() { files.WriteDropFile(drop.Lines); }
  void WritePlayers(const std::vector<PlayerRecord>& records) { files.WritePlayers(records); }

  std::string DropPath() const { return files.DropPath(); }
  std::string PlayerPath() const { return files.PlayerPath(); }
  std::string FrameworkLog() const { return ReadFile(doorDir + "/BRIMOX.ERR"); }
  std::string CurrentDirLog() const { return ReadFile(root + "/BRIMOX.ERR"); }
  std::string PlayerBytes() const { return ReadFile(PlayerPath()); }

  // The log line a fatal condition writes at the fake clock's time `at`.
  static std::string LogLine(int hour, int minute, int second, const std::string& message) {
    LocalTime t;
    t.Year = 2024, t.Month = 3, t.Day = 5, t.Hour = hour, t.Minute = minute, t.Second = second;
    return ErrorLogLine(t, message);
  }

  // Runs `action`; when the door ended the visit on the way, runs the exit
  // as the top of the program does. Nullopt when the visit goes on. What the
  // action returns (Ended, or no value) must say so exactly when the door
  // ended the visit.
  template <typename Action>
  std::optional<ExitReport> Run(Action&& action) {
    if constexpr (std::is_void_v<std::invoke_result_t<Action&>>) {
      action();
    } else {
      bool ended = Ended(action());
      EXPECT_EQ(ended, EndRecorded()) << "the result and the run's end disagree";
    }
    if (!EndRecorded()) return std::nullopt;
    return door.Exit(WriteBack::Nothing);
  }
  bool EndRecorded() const { return door.RecordedEnd().has_value(); }
  static bool Ended(Visit visit) { return visit == Visit::Ended; }
  template <typename T>
  static bool Ended(const Outcome<T>& key) {
    return key.Flow() == Visit::Ended;
  }
  // The exit after a visit that ended so.
  std::optional<ExitReport> Exit(WriteBack writeBack) { return door.Exit(writeBack); }
  // The start-up, with `setup` as the test left it.
  std::optional<ExitReport> Start() {
    return Run([&] { return PreparedStart(); });
  }
  Visit PreparedStart() {
    door.Prepare(setup);
    return door.StartDoor();
  }
  // Starts, then takes keys until the door exits.
  std::optional<ExitReport> StartAndWaitForKeys(int maxKeys = 1000) {
    return Run([&] {
      if (PreparedStart() == Visit::Ended) return Visit::Ended;
      for (int i = 0; i < maxKeys; ++i)
        if (door.GetKey().Flow() == Visit::Ended) return Visit::Ended;
      return Visit::Stay;
    });
  }

  // Remote mode over the fake FOSSIL driver, with a plain caller.
  void UseRemoteLine() {
    drop[2] = "0";
    drop[9] = "1";
    WriteDrop();
  }

  DoorFixture files{"door"};
  // The directory lines as the sysop may write them: the game's with a final
  // slash, the door's without.
  std::string root = files.Root, gameDir = files.GameDir + "/", doorDir = files.DoorDir;
  DoorSetup setup{.DoorName = PadText("Tam's Pawn Shop", 30),
                  .DoorVersion = PadText(" v1.0", 10),
                  .CommandLine = "/CP" + doorDir + " /N1",
                  .LockBoundMs = 5};
  FakePlatform host;
  Door door{host};
  DropFileLines drop;
  std::filesystem::path savedCwd;
};

}  // namespace doortest
