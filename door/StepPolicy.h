#pragma once
// How the door runs a step that may raise a run-time error (StepRunner::RunStep):
// the policy it is given; it gives back an Outcome.
#include <string_view>

#include "term/Outcome.h"

// Whether a file-access error (53, 70, 75) is waited on, a second with a
// numbered message on row 25, and the step tried again, at most six times.
enum class StepTries { FileAccess, Once };
// What an error that gets no more tries does: end the run ("Program error
// #n", or "File access error #n" once the tries are spent), log
// "<What>: error #n (note)" and go on, or only go on.
enum class OnGiveUp { EndRun, Log, Ignore };

struct StepPolicy {
  StepTries Tries;
  OnGiveUp GiveUp;
  std::string_view What{};  // the log's text before ": error #n", for OnGiveUp::Log
};

// A file step (open, read, write, rename, directory change): waited on, then the end.
inline constexpr StepPolicy FileStep{StepTries::FileAccess, OnGiveUp::EndRun};
// A step that touches no file (parsing, encoding, the status line): any error ends the run.
inline constexpr StepPolicy ProgramStep{StepTries::Once, OnGiveUp::EndRun};
// A file step whose failure must not cost the visit: waited on, then given up.
inline constexpr StepPolicy FileStepOrGiveUp{StepTries::FileAccess, OnGiveUp::Ignore};
// One plain try, whatever comes of it.
inline constexpr StepPolicy OneTry{StepTries::Once, OnGiveUp::Ignore};
