// A lost line or a termination signal: the caller's visit is on disk before
// anything waits, and the run ends through the carrier-lost way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "DoorTestSupport.h"

namespace {
using namespace doortest;

class CarrierLossTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    UseRemoteLine();
    drop[5] = "30";
    WriteDrop();
  }
  // Starts, changes the record, then at the first key wait lets `lose`
  // happen; notes whether the record was on disk at the first pause.
  std::optional<ExitReport> LoseAtAKeyWait(const std::function<void(FakePlatform&)>& lose) {
    EXPECT_FALSE(Start().has_value());
    door.Player().GoldOnHand = 777;
    host.onWait = lose;
    host.onSleep = [&](FakePlatform&) {
      if (savedBeforePause < 0) savedBeforePause = DecodePlayerRecord(PlayerBytes()).GoldOnHand == 777;
    };
    return Run([&] { return door.GetKey(); });
  }
  int savedBeforePause = -1;
};

TEST_F(CarrierLossTest, CarrierLostAtAKeyWaitWritesEverythingBack) {
  std::optional<ExitReport> exit = LoseAtAKeyWait([](FakePlatform& p) { p.line.DropCarrier(); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Code, 0);
  EXPECT_EQ(exit->Flag, 1);
  EXPECT_EQ(savedBeforePause, 1);
  EXPECT_EQ(DecodePlayerRecord(PlayerBytes()).GoldOnHand, 777);
  std::vector<std::string> lines = SplitCrLf(ReadFile(DropPath()));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[4], "30");
  // Noticed as the hang-up wakes the wait, not at its time-out.
  EXPECT_EQ(FrameworkLog(), LogLine(10, 0, 4, "Carrier Lost!!, Terminating..."));
  EXPECT_TRUE(host.line.closed);
  EXPECT_EQ(host.console.restores, 1);
  ASSERT_FALSE(host.console.tones.empty());
  EXPECT_EQ(host.console.tones.back(), (std::pair<int, int>{3000, 989}));
}

TEST_F(CarrierLossTest, TerminationSignalAtAKeyWaitTakesTheSameWay) {
  std::optional<ExitReport> exit = LoseAtAKeyWait([](FakePlatform& p) { p.terminate = true; });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 1);
  EXPECT_EQ(savedBeforePause, 1);
  EXPECT_EQ(FrameworkLog().substr(19), "Carrier Lost!!, Terminating...\r\n");
  EXPECT_EQ(SplitCrLf(ReadFile(DropPath())).size(), 14u);
}

// The line only records a carrier lost while sending; the door's next
// check, at a fixed wait or a key wait, ends the visit before that waits.
TEST_F(CarrierLossTest, CarrierLostWhileSendingEndsAtTheNextWaitBeforeItSleeps) {
  ASSERT_FALSE(Start().has_value());
  host.line.DropCarrier();
  ASSERT_FALSE(Run([&] { return door.PrintCoded("|10|Hello", LineEnd::NewLine); }).has_value());
  int64_t slept = host.sleptMs;
  std::optional<ExitReport> exit = Run([&] { return door.Wait(1000); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 1);
  EXPECT_EQ(host.sleptMs - slept, 989 + 1000);  // the fatal end's own pauses only
  EXPECT_EQ(FrameworkLog().substr(19), "Carrier Lost!!, Terminating...\r\n");
}

TEST_F(CarrierLossTest, CarrierLostWhileSendingEndsTheNextKeyWaitBeforeItWaits) {
  ASSERT_FALSE(Start().has_value());
  host.line.DropCarrier();
  ASSERT_FALSE(Run([&] { return door.PrintCoded("|10|Hello", LineEnd::NewLine); }).has_value());
  host.line.Type("k");  // would arrive at the first wait for input
  int waits = host.waits;
  std::optional<ExitReport> exit = Run([&] { return door.GetKey(); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 1);
  EXPECT_EQ(host.waits, waits);
  EXPECT_EQ(DecodePlayerRecord(PlayerBytes()).PlayerName, door.Player().PlayerName);
  EXPECT_EQ(FrameworkLog().substr(19), "Carrier Lost!!, Terminating...\r\n");
}

TEST_F(CarrierLossTest, SignalBeforeTheRecordIsLoadedWritesNothingButTheLogLine) {
  std::string playerBefore = PlayerBytes();
  std::string dropBefore = ReadFile(DropPath());
  host.onSleep = [](FakePlatform& p) { p.terminate = true; };  // during the banner's second
  std::optional<ExitReport> exit = Start();
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 0);
  EXPECT_EQ(PlayerBytes(), playerBefore);
  EXPECT_EQ(ReadFile(DropPath()), dropBefore);
  // Before the configuration is read the log lies in the current directory.
  EXPECT_THAT(ReadFile(root + "/BRIMOX.ERR"), ::testing::EndsWith("Carrier Lost!!, Terminating...\r\n"));
  EXPECT_EQ(host.console.restores, 1);
}

// A save that fails inside the carrier-lost way (the drop file is gone)
// ends the run there with its own error: the carrier-lost way beeps and
// waits no more, and the caller's data counts as not written back. So too
// when the save runs before a wait for an error log that cannot be written:
// the log is then waited on no more.
class SaveFailsOnTheWayOutTest : public CarrierLossTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SaveFailsOnTheWayOutTest, EndsTheRunWithItsOwnError) {
  const bool logWritable = GetParam();
  if (!logWritable) std::filesystem::create_directory(doorDir + "/BRIMOX.ERR");
  ASSERT_FALSE(Start().has_value());
  door.Player().GoldOnHand = 777;
  std::filesystem::remove(DropPath());
  size_t tones = host.console.tones.size();
  int64_t slept = host.sleptMs;
  host.onWait = [](FakePlatform& p) { p.line.DropCarrier(); };
  std::optional<ExitReport> exit = Run([&] { return door.GetKey(); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 0);
  EXPECT_EQ(host.sleptMs - slept, 989 + 1000);
  using Tones = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Tones(host.console.tones.begin() + tones, host.console.tones.end()), (Tones{{3000, 989}}));
  EXPECT_EQ(DecodePlayerRecord(PlayerBytes()).GoldOnHand, 777);  // written before the drop file
  EXPECT_FALSE(std::filesystem::exists(DropPath()));
  if (logWritable) {
    EXPECT_EQ(FrameworkLog(), LogLine(10, 0, 4, "Carrier Lost!!, Terminating...") +
                                  LogLine(10, 0, 4, DropPath() + " NOT FOUND!!!, Terminating..."));
  }
  EXPECT_EQ(host.console.restores, 1);
}

INSTANTIATE_TEST_SUITE_P(Log, SaveFailsOnTheWayOutTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Writable" : "Unwritable"); });

TEST_F(CarrierLossTest, NoCarrierWatchInLocalMode) {
  drop[9] = "0";
  WriteDrop();
  ASSERT_FALSE(Start().has_value());
  host.line.DropCarrier();
  host.console.Press("q");
  EXPECT_EQ(door.GetKey(), KeyPress::Character('q'));
}

}  // namespace
