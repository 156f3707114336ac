// The runner's tries of errors 53, 70 and 75, and what its policy does
// after them.
#include "door/StepRunner.h"

namespace {
// Passing conditions: a file briefly missing, held by another process.
bool IsRetried(int e) {
  return e == ErrorNumber::FileNotFound || e == ErrorNumber::PermissionDenied ||
         e == ErrorNumber::PathFileAccessError;
}
constexpr int kMaxRetries = 6;
}  // namespace

Visit StepRunner::FatalEnd(std::string message, WriteBack writeBack, std::string note) {
  if (!note.empty() && !doing_.empty()) note = doing_ + ": " + note;
  return ends_.RecordEnd({.Kind = EndKind::Fatal, .Message = std::move(message), .Back = writeBack, .Note = std::move(note)});
}

Visit StepRunner::ProgramError(int e, std::string note) {
  ends_.TellCallerOfError();
  return FatalEnd("Program error #" + std::to_string(e) + ", Terminating...", WriteBack::Nothing, std::move(note));
}

bool StepRunner::RetryDue(StepTries tries, int e, int retries) {
  return tries == StepTries::FileAccess && retries < kMaxRetries && IsRetried(e);
}

Visit StepRunner::GiveUp(const StepPolicy& policy, const RuntimeError& error, int retries) {
  switch (policy.GiveUp) {
    case OnGiveUp::EndRun:
      // Any error but a file-access one whose tries are spent is a program error.
      if (retries < kMaxRetries) return ProgramError(error.Number, error.Note);
      ends_.TellCallerOfError();
      return FatalEnd("File access error #" + std::to_string(error.Number), WriteBack::Nothing, error.Note);
    case OnGiveUp::Log: {
      std::string note = error.Note.empty() ? "" : " (" + error.Note + ")";
      std::string message = std::string(policy.What) + ": error #" + std::to_string(error.Number) + note;
      return ends_.LogGivenUp(message).Flow();
    }
    case OnGiveUp::Ignore:
      break;
  }
  return Visit::Stay;
}

void StepRunner::NoteOnEnd(const std::string& note) {
  if (!note.empty()) ends_.NoteOnEnd(doing_.empty() ? note : doing_ + ": " + note);
}
