// An error log that cannot be appended (a folder in its place stands in for
// a read-only file, a full disk or an I/O error, and holds for root too): it
// is given up after the usual tries, the caller's visit is still written
// back on every way out that keeps it, and the caller's line hears nothing
// of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "DoorTestSupport.h"

namespace {
using namespace doortest;

struct WayOut {
  const char* name;
  const char* minutes;  // drop-file line 5
  const char* minutesLeft;  // line 5 as rewritten
  std::function<void(FakePlatform&)> atFirstWait;
  const char* toCaller;  // what the caller is told, if anything
  const char* logged;    // the log's line, which goes to the system log instead
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

const WayOut kWaysOut[] = {
    {"CarrierLost", "30", "30", [](FakePlatform& p) { p.line.DropCarrier(); }, nullptr,
     "Carrier Lost!!, Terminating..."},
    {"TerminationSignal", "30", "30", [](FakePlatform& p) { p.terminate = true; }, nullptr,
     "Carrier Lost!!, Terminating..."},
    {"TimeExpired", "2", "2", nullptr, "Time expired! Terminating ...\r\n", ""},
    {"KeyboardTimeOut", "30", "27", nullptr, "KeyBoard TimeOut! Terminating ...\r\n", ""},
};

class UnwritableLogTest : public DoorTest, public testing::WithParamInterface<WayOut> {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    UseRemoteLine();
    drop[5] = GetParam().minutes;
    drop.Lines.push_back("line 15, dropped by the rewrite");
    WriteDrop();
  }
};

TEST_P(UnwritableLogTest, TheVisitIsWrittenBackBeforeAnyWaitAndTheLogIsGivenUp) {
  ASSERT_FALSE(Start().has_value());
  std::filesystem::create_directory(doorDir + "/BRIMOX.ERR");
  door.Player().Charm = static_cast<int16_t>(door.Player().Charm + 2);  // a tip
  int16_t charm = door.Player().Charm;
  std::string sentBefore = host.line.sent;
  int64_t sleptBefore = host.sleptMs;
  int savedBeforePause = -1;
  host.onSleep = [&](FakePlatform&) {
    if (savedBeforePause < 0) savedBeforePause = DecodePlayerRecord(PlayerBytes()).Charm == charm;
  };
  host.onWait = GetParam().atFirstWait;

  std::optional<ExitReport> exit = Run([&] { return door.GetKey(); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Code, 0);
  EXPECT_EQ(exit->Flag, 1);
  EXPECT_EQ(DecodePlayerRecord(PlayerBytes()).Charm, charm);
  EXPECT_EQ(savedBeforePause, 1);
  std::vector<std::string> lines = SplitCrLf(ReadFile(DropPath()));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[4], GetParam().minutesLeft);
  EXPECT_EQ(std::count(host.synced.begin(), host.synced.end(), ResolvePath(PlayerPath())), 1);
  // Six waits for the log, as for any file, then the usual beep and pauses.
  EXPECT_EQ(host.sleptMs - sleptBefore, 6 * 1000 + 989 + 1000);
  std::string sent = host.line.sent.substr(sentBefore.size());
  EXPECT_EQ(sent.find("Program ERROR"), std::string::npos);
  if (GetParam().toCaller) {
    EXPECT_NE(sent.find(GetParam().toCaller), std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::is_directory(doorDir + "/BRIMOX.ERR"));
  EXPECT_EQ(host.systemLog, std::vector<std::string>{"node 1: " + std::string(GetParam().logged)});
  EXPECT_EQ(host.console.restores, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, UnwritableLogTest, testing::ValuesIn(kWaysOut),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
