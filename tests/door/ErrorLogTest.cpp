// The error log on its own, given only a step runner, a clock and a system
// log: where a line goes as the inputs stand at that line, the tries it
// gets, and that only a line given up (never one cut short by an end) goes
// to the system log.
#include "door/ErrorLog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "DoorFixture.h"
#include "FakePlatform.h"
#include "FileText.h"
#include "OutcomeTesting.h"
#include "RecordingSteps.h"
#include "platform/RuntimeError.h"

namespace {
using doortest::RecordingSteps;

struct RecordingSystemLog : SystemLogSink {
  void LogToSystem(std::string_view message, int node) override {
    lines.push_back(std::to_string(node) + ": " + std::string(message));
  }
  std::vector<std::string> lines;
};

class ErrorLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedCwd = std::filesystem::current_path();
    std::filesystem::current_path(files.Root);
    clock.Set(2024, 3, 5, 10, 0, 0);
    files.WriteConfig();  // BRIMOX1.DAT in the door's folder
    log.SetLockBound(5);
  }
  void TearDown() override { std::filesystem::current_path(savedCwd); }

  std::string FrameworkLog() const { return files.DoorDir + "/BRIMOX.ERR"; }
  std::string CurrentDirLog() const { return files.Root + "/BRIMOX.ERR"; }

  DoorFixture files{"errorlog"};
  std::filesystem::path savedCwd;
  RecordingSteps steps;
  FakeClock clock;
  RecordingSystemLog systemLog;
  // As before the configuration is read: no framework directory, node 0.
  ErrorLog log{steps, clock, systemLog};
};

TEST_F(ErrorLogTest, GoesWhereItWasLastToldAtEachLine) {
  ASSERT_TRUE(log.Append("before the configuration"));
  log.Locate(files.DoorDir + "/");
  ASSERT_TRUE(log.Append("after it"));
  EXPECT_EQ(files.ReadFile(CurrentDirLog()), "03-05-2024-10:00:00before the configuration\r\n");
  EXPECT_EQ(files.ReadFile(FrameworkLog()), "03-05-2024-10:00:00after it\r\n");
  EXPECT_TRUE(steps.waitedFor.empty());
  EXPECT_TRUE(systemLog.lines.empty());
}

TEST_F(ErrorLogTest, ALockHeldByAnotherNodeIsWaitedFor) {
  log.Locate(files.DoorDir + "/");
  DosFile other = DosFile::Open(FrameworkLog(), OpenMode::Append);
  other.Lock(0, 0, true);
  int waits = 0;
  ASSERT_TRUE(log.Append("a line", StepTries::FileAccess, [&] {
    if (++waits == 2) other.Close();
    return Visit::Stay;
  }));
  EXPECT_EQ(steps.waitedFor, (std::vector<int>{ErrorNumber::PermissionDenied, ErrorNumber::PermissionDenied}));
  EXPECT_EQ(files.ReadFile(FrameworkLog()), "03-05-2024-10:00:00a line\r\n");
}

// Once given up, the log is tried once a line until a line goes in again.
TEST_F(ErrorLogTest, ALogGivenUpIsNotWaitedOnAgainUntilItTakesALine) {
  log.Locate(files.DoorDir + "/");
  std::filesystem::create_directory(FrameworkLog());
  EXPECT_TRUE(log.Append("first").GivenUp());
  EXPECT_TRUE(log.Append("second").GivenUp());
  EXPECT_EQ(steps.waitedFor.size(), 6u);
  std::filesystem::remove(FrameworkLog());
  ASSERT_TRUE(log.Append("third"));
  std::filesystem::remove(FrameworkLog());
  std::filesystem::create_directory(FrameworkLog());
  EXPECT_TRUE(log.Append("fourth").GivenUp());
  EXPECT_EQ(steps.waitedFor.size(), 12u);
  EXPECT_EQ(systemLog.lines, (std::vector<std::string>{"0: first", "0: second", "0: fourth"}));
}

struct Unwritable {
  const char* name;
  StepTries tries;
  bool endBeforeWait;
  size_t waits;
  Came result;
  bool toSystemLog;
};

void PrintTo(const Unwritable& c, std::ostream* os) { *os << c.name; }

class UnwritableErrorLogTest : public ErrorLogTest, public ::testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableErrorLogTest, GivesUpToTheSystemLogUnlessAnEndCutItShort) {
  const Unwritable& c = GetParam();
  log.Locate(files.DoorDir + "/");
  std::filesystem::create_directory(FrameworkLog());  // holds for root too
  log.SetNode(3);
  Outcome<void> written =
      log.Append("a line", c.tries, [&] { return c.endBeforeWait ? Visit::Ended : Visit::Stay; });
  EXPECT_EQ(HowItCame(written), c.result);
  EXPECT_EQ(steps.waitedFor.size(), c.waits);
  EXPECT_EQ(systemLog.lines, c.toSystemLog ? std::vector<std::string>{"3: a line"} : std::vector<std::string>{});
  EXPECT_FALSE(steps.end.has_value()) << "the log never ends the run";
}

INSTANTIATE_TEST_SUITE_P(
    ErrorLog, UnwritableErrorLogTest,
    ::testing::Values(Unwritable{"SixWaitsThenGivenUp", StepTries::FileAccess, false, 6, Came::GivenUp, true},
                      Unwritable{"OneTryWaitsForNothing", StepTries::Once, false, 0, Came::GivenUp, true},
                      Unwritable{"AnEndBeforeTheWait", StepTries::FileAccess, true, 0, Came::Ended, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
