#pragma once
// A shop over a door run in-process: the fakes for clock, line and console,
// real files in a fresh temporary folder, and a scripted random source.
// The caller is remote (fake FOSSIL line) with an ANSI terminal.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <string_view>

#include "FakePlatform.h"
#include "ShopFiles.h"
#include "door/Door.h"
#include "shop/ItemCatalogue.h"
#include "shop/RandomSource.h"
#include "shop/Shop.h"

// Hands out the numbers a test lists, in order; running dry is a failure of
// the test, not an endless loop.
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(std::deque<float>& values) : values_(values) {}
  float Next() override;
  int Drawn = 0;

 private:
  std::deque<float>& values_;
};

// The random number that draws `item` into a stock slot: its band's low end.
float StockDraw(int item);

// The bytes with every ESC [ ... sequence taken out.
std::string WithoutSequences(std::string_view bytes);
// How often a text appears (overlapping ones counted).
size_t Occurrences(std::string_view haystack, std::string_view needle);

// One run of the program for the caller, from start-up to the exit, as main
// runs it: the caller's keys are typed one per wait.
struct ProgramRun {
  explicit ProgramRun(const ShopFiles& files) {
    door.Prepare({.CommandLine = "/CP" + files.DoorDir + " /N1", .LockBoundMs = 5});
    host.line.available = "\x1b[1;1R";
  }
  std::optional<ExitReport> Run(std::string_view keys) {
    for (char c : keys) host.line.Type(std::string(1, c));
    return door.RunVisit([&] { return shop.Run(); });
  }
  std::string Screen() const { return WithoutSequences(host.line.sent); }

  FakePlatform host;
  Door door{host};
  std::deque<float> draws{0.1f, 0.3f, 0.5f, 0.7f};
  Shop shop{door, std::make_unique<ScriptedRandom>(draws)};
};

class ShopTest : public ::testing::Test {
 protected:
  ShopTest();
  ~ShopTest() override;

  // Writes the configuration, drop file and player file from `player` and
  // `dropName`, and sets the command line.
  void WriteFiles();
  // WriteFiles, then the door's start-up; the shop itself is not run.
  void StartDoor();
  // Runs `action` as the program would: when it returns LeaveShop the
  // caller leaves through LeaveShop and the exit; when it returns Ended (the
  // door met an end on the way) the exit runs that end. The exit's value,
  // or nullopt when the visit goes on. An end that the door met must show
  // in what the action returns. `Shop::Run` is run as the top runs it.
  template <typename Action>
  std::optional<ExitReport> Run(Action&& action) {
    if constexpr (std::is_same_v<std::invoke_result_t<Action&>, Visit>) {
      Visit visit = action();
      EXPECT_EQ(visit == Visit::Ended, EndRecorded()) << "the result and the door's end disagree";
      if (visit == Visit::Stay) return std::nullopt;
      if (visit == Visit::LeaveShop && shop.LeaveShop() == Visit::Stay) return door.Exit(WriteBack::CallerData);
    } else {
      action();
      if (!EndRecorded()) return std::nullopt;
    }
    return door.Exit(WriteBack::Nothing);
  }
  bool EndRecorded() const { return door.RecordedEnd().has_value(); }
  // The caller types these keys, one per wait; '\r' is Enter.
  void Type(std::string_view keys);
  void Draws(std::initializer_list<float> values) { draws.insert(draws.end(), values); }
  void Stock(int weapon1, int weapon2, int armour1, int armour2);

  std::string Sent() const { return host.line.sent; }
  std::string Screen() const { return WithoutSequences(host.line.sent); }
  void ClearSent() { host.line.sent.clear(); }
  PlayerRecord& Player() { return door.Player(); }
  std::string RegisterFile(const std::string& name) const;

  ShopFiles files;
  PlayerRecord player = SamplePlayer();
  std::string dropName = "Bob";
  FakePlatform host;
  Door door{host};
  std::deque<float> draws;
  ScriptedRandom* random = nullptr;
  Shop shop;

 private:
  DoorSetup setup_{.LockBoundMs = 5};
  std::filesystem::path savedCwd_;
};
