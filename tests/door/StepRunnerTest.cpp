// The one step runner: each policy against the errors a step may raise,
// what it gives back, how long it waits, and what it logs or ends.
#include <gtest/gtest.h>

#include "DoorTestSupport.h"

namespace {
using namespace doortest;

struct RunnerCase {
  const char* name;
  StepPolicy policy;
  std::vector<int> errors;  // raised by the tries in turn; then the step returns 7
  Came result;
  int64_t sleptMs;
  const char* logged;  // the log's last line without its stamp, "" for none
  const char* ends;    // the end recorded, "" for none
};

void PrintTo(const RunnerCase& c, std::ostream* os) { *os << c.name; }

constexpr int kAccess = ErrorNumber::PermissionDenied;  // waited on
constexpr int kFull = ErrorNumber::DiskFull;            // not

const std::vector<int> kAccessSevenTimes(7, kAccess);

const RunnerCase kCases[] = {
    {"FileStepDoneAfterTwoWaits", FileStep, {kAccess, kAccess}, Came::Done, 2000, "", ""},
    {"FileStepEndsAfterSixWaits", FileStep, kAccessSevenTimes, Came::Ended, 6000, "", "File access error #70"},
    {"FileStepEndsAtOnceOnOtherErrors", FileStep, {kFull}, Came::Ended, 0, "", "Program error #61, Terminating..."},
    {"ProgramStepNeverWaits", ProgramStep, {kAccess}, Came::Ended, 0, "", "Program error #70, Terminating..."},
    {"GivenUpAfterSixWaits", FileStepOrGiveUp, kAccessSevenTimes, Came::GivenUp, 6000, "", ""},
    {"LoggedAndGivenUp", {StepTries::FileAccess, OnGiveUp::Log, "Thing not written"}, {kAccess, kFull},
     Came::GivenUp, 1000, "Thing not written: error #61 (the note)\r\n", ""},
    {"OneTryGivesUpWithoutAWait", OneTry, {kAccess}, Came::GivenUp, 0, "", ""},
    {"OneTryDone", OneTry, {}, Came::Done, 0, "", ""},
};

class StepRunnerTest : public DoorTest, public testing::WithParamInterface<RunnerCase> {};

TEST_P(StepRunnerTest, FollowsItsPolicy) {
  const RunnerCase& c = GetParam();
  size_t tries = 0;
  Outcome<int> result = door.RunStep(c.policy, [&] {
    if (tries < c.errors.size()) throw RuntimeError(c.errors[tries++], {}, "the note");
    return 7;
  });
  EXPECT_EQ(HowItCame(result), c.result);
  if (result) {
    EXPECT_EQ(*result, 7);
  }
  EXPECT_EQ(host.sleptMs, c.sleptMs);
  std::string log = CurrentDirLog();
  EXPECT_EQ(log.empty() ? "" : log.substr(19), c.logged);
  const std::optional<EndRequest>& end = door.RecordedEnd();
  EXPECT_EQ(end ? end->Message : "", c.ends);
  if (end) {
    EXPECT_EQ(end->Note, "the note");  // logged on the line before
  }
}

INSTANTIATE_TEST_SUITE_P(Policies, StepRunnerTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
