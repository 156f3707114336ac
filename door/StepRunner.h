#pragma once
// The one runner of the door's steps that may raise a run-time error, and
// the ends such a step may meet. A piece of the door that reads or writes
// files is given this and nothing more of the door: how a step is tried
// and what giving up does are the policy's (StepPolicy.h); what happens
// between tries and where an end goes are the door's, through two narrow
// interfaces it passes in.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "door/BetweenTries.h"
#include "door/EndRequest.h"
#include "door/StepEnds.h"
#include "door/StepPolicy.h"
#include "platform/RuntimeError.h"
#include "term/Visit.h"

class StepRunner {
 public:
  StepRunner(BetweenTries& between, StepEnds& ends) : between_(between), ends_(ends) {}
  StepRunner(const StepRunner&) = delete;
  StepRunner& operator=(const StepRunner&) = delete;

  // Runs a step as `policy` says and returns how it came out, with its
  // value when done. `beforeWait` runs before each wait for another try;
  // Ended from it ends the tries as an end of the visit.
  template <typename Step>
  auto RunStep(const StepPolicy& policy, Step&& step, const std::function<Visit()>& beforeWait = {})
      -> Outcome<decltype(step())> {
    using Result = Outcome<decltype(step())>;
    for (int retries = 0;; ++retries) {
      try {
        if constexpr (std::is_void_v<decltype(step())>) {
          step();
          return Result();
        } else {
          return Result(step());
        }
      } catch (const RuntimeError& error) {
        if (!RetryDue(policy.Tries, error.Number, retries)) {
          if (GiveUp(policy, error, retries) == Visit::Ended) return Visit::Ended;
          return StepGivenUp;
        }
        if (beforeWait && beforeWait() == Visit::Ended) return Visit::Ended;
        if (between_.BeforeRetry(error.Number, retries) == Visit::Ended) {
          // The end met in the wait logs what was waited for.
          if (policy.GiveUp == OnGiveUp::EndRun) NoteOnEnd(error.Note);
          return Visit::Ended;
        }
      }
    }
  }

  // Names the door's file task for as long as the guard lives: a failed
  // file's note in the log then says what the door was doing.
  class DoingTask {
   public:
    DoingTask(std::string& slot, std::string what) : slot_(slot), outer_(std::exchange(slot, std::move(what))) {}
    ~DoingTask() { slot_ = std::move(outer_); }
    DoingTask(const DoingTask&) = delete;
    DoingTask& operator=(const DoingTask&) = delete;

   private:
    std::string& slot_;
    std::string outer_;
  };
  [[nodiscard]] DoingTask Doing(std::string what) { return DoingTask(doing_, std::move(what)); }

  // Records a fatal end: the exit logs it (the note on the line before),
  // saves when asked, beeps and shows the message. Returns Ended.
  Visit FatalEnd(std::string message, WriteBack writeBack, std::string note = {});
  // "Program error #n" to the log; the caller is told, nothing is written back.
  Visit ProgramError(int errorNumber, std::string note = {});

 private:
  // After `retries` failed tries of a step, whether this error gets
  // another; what the policy does when there is none (Stay: the visit goes
  // on without the step; Ended: the end of the run it recorded).
  static bool RetryDue(StepTries tries, int errorNumber, int retries);
  Visit GiveUp(const StepPolicy& policy, const RuntimeError& error, int retries);
  // The note of a failed file, with the task under way.
  void NoteOnEnd(const std::string& note);

  BetweenTries& between_;
  StepEnds& ends_;
  std::string doing_;
};
