// The caller's minutes at key waits: counted by the clock, limited, and
// changed by the sysop's keys.
#include <gtest/gtest.h>

#include "DoorTestSupport.h"

namespace {
using namespace doortest;

// Minutes pass here only as the tests move the fake clock, directly or from host.onWait, so a
// visit of many minutes takes no real time.
class TimeLimitTest : public DoorTest {
 protected:
  void StartRemote(const std::string& minutes) {
    UseRemoteLine();
    drop[5] = minutes;
    WriteDrop();
    ASSERT_FALSE(Start().has_value());
  }
  // Lines count from 1, as in the drop file; at() throws when the rewritten file is shorter than
  // that.
  std::string DropLine(int line) const { return SplitCrLf(ReadFile(DropPath())).at(line - 1); }
  // Every wait for input takes a minute: the caller answers after one
  // minute change each time.
  void EachWaitTakesAMinute() {
    host.onWait = [](FakePlatform& p) { p.clock.AdvanceMs(60000); };
  }
};

// Ten minutes before midnight to five past is 15 minutes: 30 falls to 21 at 23:59:59, nine minutes
// on, and to 15 on the next day, where the minute of the day has started again from 0.
TEST_F(TimeLimitTest, CountsDownAcrossMidnight) {
  host.clock.Set(2024, 3, 5, 23, 50, 0);
  StartRemote("30");
  door.UpdateTimeLeft();
  EXPECT_EQ(door.TimeLeft(), 30);
  host.clock.Set(2024, 3, 5, 23, 59, 59);
  door.UpdateTimeLeft();
  EXPECT_EQ(door.TimeLeft(), 21);
  host.clock.Set(2024, 3, 6, 0, 5, 0);
  door.UpdateTimeLeft();
  EXPECT_EQ(door.TimeLeft(), 15);
}

// Five minutes bring 20 down to 15, and five F1 presses add 25, giving 40. Two minutes later 38
// must be left; a count still taken from the start of the visit would subtract all seven minutes
// again and give 33.
TEST_F(TimeLimitTest, AChangedValueCountsFromThatMoment) {
  host.clock.Set(2024, 3, 5, 10, 0, 0);
  StartRemote("20");
  door.UpdateTimeLeft();
  host.clock.Set(2024, 3, 5, 10, 5, 0);
  door.UpdateTimeLeft();
  EXPECT_EQ(door.TimeLeft(), 15);
  // The sysop gives 25 minutes more at a key wait: F1 five times.
  for (int i = 0; i < 5; ++i) host.console.PressF(1);
  // Function keys act inside the wait without ending it, so an ordinary key has to follow them for
  // GetKey to return.
  host.console.Press("x");
  ASSERT_FALSE(Run([&] { EXPECT_EQ(door.GetKey(), KeyPress::Character('x')); }).has_value());
  door.UpdateTimeLeft();
  EXPECT_EQ(door.TimeLeft(), 40);
  host.clock.Set(2024, 3, 5, 10, 7, 0);
  door.UpdateTimeLeft();
  EXPECT_EQ(door.TimeLeft(), 38);
}

// Each key costs a minute, so seven keys arrive with 9 down to 3 minutes left, and the eighth wait
// reaches 2 and ends the visit. Twenty keys are queued so that the time runs out before the input
// does.
TEST_F(TimeLimitTest, TenMinutesExpireAtTwo) {
  StartRemote("10");
  EachWaitTakesAMinute();
  for (int i = 0; i < 20; ++i) host.line.Type("a");
  int keys = 0;
  std::optional<ExitReport> exit = Run([&] {
    while (door.GetKey()) ++keys;
  });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 1);
  EXPECT_EQ(keys, 7);  // at 9, 8, ... 3 minutes left
  EXPECT_EQ(DropLine(5), "2");
  EXPECT_NE(host.line.sent.find("Time expired! Terminating ...\r\n"), std::string::npos);
  // The log line holds only the date and the time.
  EXPECT_EQ(FrameworkLog(), LogLine(10, 8, 4, ""));
}

// The limit is checked before any minute has passed: 2 is already too few, and it goes back to the
// drop file unchanged.
TEST_F(TimeLimitTest, FewerThanThreeMinutesEndAtTheFirstKeyWait) {
  StartRemote("2");
  std::optional<ExitReport> exit = Run([&] { return door.GetKey(); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 1);
  EXPECT_NE(host.line.sent.find("Time expired! Terminating ..."), std::string::npos);
  EXPECT_EQ(DropLine(5), "2");
}

// No minutes at all, read at 17:00: "Time expired" at once, and the game
// gets 0 back, not minus the minute of the day.
class NoMinutesTest : public TimeLimitTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoMinutesTest, ExpireAtOnceAndWriteBackZero) {
  host.clock.Set(2024, 3, 5, 17, 0, 0);
  StartRemote(GetParam());
  std::optional<ExitReport> exit = Run([&] { return door.GetKey(); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 1);
  EXPECT_NE(host.line.sent.find("Time expired! Terminating ..."), std::string::npos);
  EXPECT_EQ(DropLine(5), "0");
}

// Negative numbers, the lowest 16-bit value and a word that is no number must all end up as 0
// minutes.
INSTANTIATE_TEST_SUITE_P(DropFileMinutes, NoMinutesTest, ::testing::Values("0", "-5", "-32768", "none"));

TEST_F(TimeLimitTest, KeyboardTimeOutAfterThreeMinuteChanges) {
  StartRemote("30");
  int64_t waitStart = host.clock.MsSinceEpochStart();
  std::optional<ExitReport> exit = Run([&] { return door.GetKey(); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 1);
  // The pauses made while ending the visit also move the clock, so they are taken off to leave the
  // idle time alone.
  int64_t waited = host.clock.MsSinceEpochStart() - waitStart - 989 - 1000;  // less the fatal end's pauses
  // The time-out counts changes of the minute, not full minutes: a wait begun just before a change
  // sees its third after little more than two minutes, one begun right on a change after exactly
  // three.
  EXPECT_GT(waited, 120000);
  EXPECT_LE(waited, 180000);
  EXPECT_NE(host.line.sent.find("KeyBoard TimeOut! Terminating ...\r\n"), std::string::npos);
  EXPECT_EQ(FrameworkLog(), LogLine(10, 3, 0, ""));
  EXPECT_EQ(DropLine(5), "27");
}

TEST_F(TimeLimitTest, TheTimeOutCountsEachWaitFromItsOwnStart) {
  StartRemote("30");
  // Two minutes pass in each of three waits: no single wait sees three changes.
  int waitsInThisKey = 0;
  // The hook holds a reference to the counter, which the loop resets before each key, so every key
  // gets its own two minutes.
  host.onWait = [&](FakePlatform& p) {
    if (++waitsInThisKey <= 2) p.clock.AdvanceMs(60000);
  };
  for (int i = 0; i < 3; ++i) {
    waitsInThisKey = 0;
    host.line.script.clear();
    // The two empty entries hold the key back while the two minutes pass; "k" then comes before a
    // third change. Three such keys cost six minutes, 30 to 24, without a time-out.
    host.line.Type("");
    host.line.Type("");
    host.line.Type("k");
    std::optional<ExitReport> exit = Run([&] { EXPECT_EQ(door.GetKey(), KeyPress::Character('k')); });
    ASSERT_FALSE(exit.has_value()) << i;
  }
  EXPECT_EQ(door.TimeLeft(), 24);
}

// The wall clock stepped during a visit (daylight saving, an NTP step, the
// sysop's date command): the time left falls only by the time that passed.
struct ClockStep {
  // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* Name;
  int Hour, Minute;
  // Added to the wall clock; negative sets it back.
  int64_t StepMs;
};

// GoogleTest finds this by the argument's type and prints the name in failures instead of the
// struct's raw bytes.
void PrintTo(const ClockStep& c, std::ostream* os) { *os << c.Name; }

class SteppedClockTest : public TimeLimitTest, public ::testing::WithParamInterface<ClockStep> {};

// The clock steps once, in the first wait, and ten seconds pass with it: still 60 left. The next
// wait takes a real minute: 59. F3 then ends the visit, so that the value written back can be
// checked too.
TEST_P(SteppedClockTest, TimeLeftFallsOnlyByTheTimeThatPassed) {
  const ClockStep& c = GetParam();
  host.clock.Set(2024, 10, 27, c.Hour, c.Minute, 0);
  StartRemote("60");
  bool stepped = false;
  host.onWait = [&](FakePlatform& p) {
    if (!stepped) p.clock.StepWall(c.StepMs);
    stepped = true;
    p.clock.AdvanceMs(10000);
  };
  host.line.Type("a");
  ASSERT_FALSE(Run([&] { EXPECT_EQ(door.GetKey(), KeyPress::Character('a')); }).has_value());
  EXPECT_EQ(door.TimeLeft(), 60);

  EachWaitTakesAMinute();
  host.line.Type("b");
  ASSERT_FALSE(Run([&] { EXPECT_EQ(door.GetKey(), KeyPress::Character('b')); }).has_value());
  EXPECT_EQ(door.TimeLeft(), 59);

  host.onWait = nullptr;
  host.console.PressF(3);
  std::optional<ExitReport> exit = Run([&] { return door.GetKey(); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(host.line.sent.find("Time expired!"), std::string::npos);
  EXPECT_EQ(DropLine(5), "59");
}

// The two midnight cases land on another day: 0:00 less a minute is 23:59, and 23:30 plus an hour
// is 0:30. A count by the minute of the day would see jumps of 1439 and -1380 minutes there.
INSTANTIATE_TEST_SUITE_P(
    Steps, SteppedClockTest,
    ::testing::Values(ClockStep{"AMinuteBack", 2, 30, -60000}, ClockStep{"AnHourBack", 2, 30, -3600000},
                      ClockStep{"AnHourForward", 2, 30, 3600000}, ClockStep{"BackOverMidnight", 0, 0, -60000},
                      ClockStep{"ForwardOverMidnight", 23, 30, 3600000}),
    [](const ::testing::TestParamInfo<ClockStep>& info) { return std::string(info.param.Name); });

// Set back ten minutes in its first wait, the clock must not lengthen the time-out by those ten:
// three minute changes still end it, with 27 left of 30.
TEST_F(TimeLimitTest, AClockSetBackDuringAnIdleWaitStillTimesOut) {
  host.clock.Set(2024, 10, 27, 2, 30, 0);
  StartRemote("30");
  bool stepped = false;
  host.onWait = [&](FakePlatform& p) {
    if (!stepped) p.clock.StepWall(-600000);
    stepped = true;
  };
  std::optional<ExitReport> exit = Run([&] { return door.GetKey(); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_NE(host.line.sent.find("KeyBoard TimeOut! Terminating ...\r\n"), std::string::npos);
  EXPECT_EQ(DropLine(5), "27");
}

// An idle wait sleeps to each change of the door's minute count and wakes
// for nothing between: a wall clock stepped back or forward (by the size of
// the step here, during the first sleep) neither makes it sleep past a
// change nor wake again and again.
class IdleWaitTest : public TimeLimitTest, public ::testing::WithParamInterface<int64_t> {};

TEST_P(IdleWaitTest, WakesOnlyAtEachMinuteChange) {
  StartRemote("30");
  const int64_t start = host.clock.SteadyMilliseconds();
  const LocalTime now = host.clock.Now();
  // What remains of the current minute: at 20.5 seconds past, 60000 - 20000 - 500 = 39500 ms.
  const int64_t toFirstChange = 60000 - now.Second * 1000 - now.Millisecond;
  std::vector<int64_t> wakes;
  std::vector<std::string> timeShown;
  host.onWait = [&](FakePlatform& p) {
    // Measured on the steady clock, so the step of the wall clock does not distort the times
    // compared below.
    wakes.push_back(p.clock.SteadyMilliseconds() - start);
    timeShown.push_back(RowText(p.video, 25).substr(66, 12));
    if (wakes.size() == 1) p.clock.StepWall(GetParam());
  };
  std::optional<ExitReport> exit = Run([&] { return door.GetKey(); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_NE(host.line.sent.find("KeyBoard TimeOut!"), std::string::npos);
  // The hook runs before each sleep, hence the entry at 0. The third change, at toFirstChange +
  // 120000, ends the visit instead of starting another sleep, so it leaves no entry here but shows
  // as 27 in the drop file.
  EXPECT_EQ(wakes, (std::vector<int64_t>{0, toFirstChange, toFirstChange + 60000}));
  EXPECT_EQ(timeShown, (std::vector<std::string>{"TimeLeft: 30", "TimeLeft: 29", "TimeLeft: 28"}));
  EXPECT_EQ(DropLine(5), "27");
}

// Steps of 30 seconds or 59999 ms shift the wall clock's minute changes away from the door's own;
// a whole hour leaves them in place, and 0 is the plain case.
INSTANTIATE_TEST_SUITE_P(WallSteps, IdleWaitTest, ::testing::Values(0, 30000, -30000, 3600000, -59999));

// 997 + 5 would be 1002, so the limit cuts it to 999.
TEST_F(TimeLimitTest, F1AddsFiveUpTo999) {
  StartRemote("997");
  host.console.PressF(1);
  host.console.Press("x");
  std::optional<ExitReport> exit = Run([&] { EXPECT_EQ(door.GetKey(), KeyPress::Character('x')); });
  ASSERT_FALSE(exit.has_value());
  EXPECT_EQ(door.TimeLeft(), 999);
}

TEST_F(TimeLimitTest, F1GivesFiveMoreAndCountingGoesOnFromThere) {
  StartRemote("20");
  host.console.PressF(1);
  host.console.Press("x");
  ASSERT_FALSE(Run([&] { return door.GetKey(); }).has_value());
  EXPECT_EQ(door.TimeLeft(), 25);
  // The status row shows the new value within the same wait, at columns 67 to 78.
  EXPECT_EQ(RowText(host.video, 25).substr(66, 12), "TimeLeft: 25");
  EachWaitTakesAMinute();
  host.console.Press("y");
  ASSERT_FALSE(Run([&] { return door.GetKey(); }).has_value());
  EXPECT_EQ(door.TimeLeft(), 24);
}

TEST_F(TimeLimitTest, F2TakesFiveDownToOneWithoutATimeOut) {
  StartRemote("30");
  for (int i = 0; i < 3; ++i) host.console.PressF(2);
  host.console.Press("x");
  std::optional<ExitReport> exit = Run([&] { EXPECT_EQ(door.GetKey(), KeyPress::Character('x')); });
  ASSERT_FALSE(exit.has_value());
  EXPECT_EQ(door.TimeLeft(), 15);
}

// 4 - 5 would be below zero, so F2 stops at 1. That is still under the three minutes a key wait
// needs, and the visit ends with 1 written back.
TEST_F(TimeLimitTest, F2AtFourGivesOneAndTheTimeExpires) {
  StartRemote("4");
  host.console.PressF(2);
  std::optional<ExitReport> exit = Run([&] { return door.GetKey(); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_NE(host.line.sent.find("Time expired! Terminating ..."), std::string::npos);
  EXPECT_EQ(DropLine(5), "1");
}

TEST_F(TimeLimitTest, F3ReturnsTheCallerToTheGame) {
  StartRemote("30");
  // Changed in memory only, so finding it in the player file afterwards proves that this way out
  // saves the record.
  door.Player().Gems = 7;
  host.console.PressF(3);
  int64_t slept = host.sleptMs;
  std::optional<ExitReport> exit = Run([&] { return door.GetKey(); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 1);
  EXPECT_NE(host.line.sent.find("\fThe SysOp is Returning you to VARN!!\r\n"), std::string::npos);
  EXPECT_EQ(host.sleptMs - slept, 2000);
  EXPECT_EQ(DecodePlayerRecord(PlayerBytes()).Gems, 7);
  EXPECT_EQ(DropLine(5), "30");
}

TEST_F(TimeLimitTest, F4HangsUpAndWritesBack) {
  StartRemote("30");
  door.Player().Gems = 9;
  host.console.PressF(4);
  std::optional<ExitReport> exit = Run([&] { return door.GetKey(); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->Flag, 1);
  // DTR is dropped and the port closed, yet the record is still saved: hanging up loses nothing of
  // the visit.
  EXPECT_FALSE(host.line.dtr);
  EXPECT_TRUE(host.line.closed);
  EXPECT_EQ(DecodePlayerRecord(PlayerBytes()).Gems, 9);
}

TEST_F(TimeLimitTest, OtherExtendedKeysAreIgnored) {
  StartRemote("30");
  // An extended key is a zero byte followed by its scan code. The braces build a string of both
  // bytes, where a plain literal would end at the zero.
  host.console.Press(std::string{'\0', 63});  // F5
  host.console.Press(std::string{'\0', 72});  // cursor up
  host.console.Press("z");
  EXPECT_EQ(door.GetKey(), KeyPress::Character('z'));
  EXPECT_EQ(door.TimeLeft(), 30);
}

}  // namespace
