#pragma once
// A step runner whose door only records: the end requested (the first
// counts), the waits before another try, the log's lines, the caller told
// of an error. For a piece of the door tested without the door.
#include <optional>
#include <string>
#include <vector>

#include "door/StepRunner.h"

namespace doortest {

struct StepRecord : BetweenTries, StepEnds {
  std::optional<EndRequest> end;
  std::vector<int> waitedFor;  // the error of each wait before another try
  std::vector<std::string> logged;
  int callerTold = 0;

  Visit BeforeRetry(int errorNumber, int) override {
    waitedFor.push_back(errorNumber);
    return Visit::Stay;
  }
  Visit RecordEnd(EndRequest request) override {
    if (!end) end = std::move(request);
    return Visit::Ended;
  }
  void NoteOnEnd(const std::string& note) override {
    if (end && end->Note.empty()) end->Note = note;
  }
  Outcome<> LogGivenUp(const std::string& message) override {
    logged.push_back(message);
    return {};
  }
  void TellCallerOfError() override { ++callerTold; }
};

class RecordingSteps : public StepRecord, public StepRunner {
 public:
  RecordingSteps() : StepRunner(static_cast<BetweenTries&>(*this), static_cast<StepEnds&>(*this)) {}
};

}  // namespace doortest
