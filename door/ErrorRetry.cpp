// The run-time error routine and the step runner's tries and giving up.
#include "door/Door.h"
#include "door/NumberText.h"
#include "door/StatusLine.h"
#include "door/Text.h"

namespace {
// Passing conditions: a file briefly missing, held by another process.
bool IsRetried(int e) {
  return e == ErrorNumber::FileNotFound || e == ErrorNumber::PermissionDenied ||
         e == ErrorNumber::PathFileAccessError;
}
constexpr int kMaxRetries = 6;
}  // namespace

void Door::TellCallerOfError() {
  PrintInColor(2, 0, 0, "Program ERROR, please notify the SysOp ...", LineEnd::NewLine);
}

Visit Door::ProgramError(int e, std::string note) {
  TellCallerOfError();
  return FatalEnd("Program error #" + std::to_string(e) + ", Terminating...", WriteBack::Nothing, std::move(note));
}

bool Door::RetryDue(StepTries tries, int e, int retries) {
  return tries == StepTries::FileAccess && retries < kMaxRetries && IsRetried(e);
}

StepEnd Door::GiveUp(const StepPolicy& policy, const RuntimeError& error, int retries) {
  switch (policy.GiveUp) {
    case OnGiveUp::EndRun:
      static_cast<void>(EndOnFileError(error, retries));
      return StepEnd::Ended;
    case OnGiveUp::Log: {
      std::string note = error.Note.empty() ? "" : " (" + error.Note + ")";
      std::string message = std::string(policy.What) + ": error #" + std::to_string(error.Number) + note;
      return AppendErrorLog(message).Ended() ? StepEnd::Ended : StepEnd::GivenUp;
    }
    case OnGiveUp::Ignore:
      break;
  }
  return StepEnd::GivenUp;
}

Visit Door::EndOnFileError(const RuntimeError& error, int retries) {
  if (retries < kMaxRetries) return ProgramError(error.Number, error.Note);
  TellCallerOfError();
  return FatalEnd("File access error #" + std::to_string(error.Number), WriteBack::Nothing, error.Note);
}

Visit Door::WaitBeforeRetry(int e, int retries) {
  if (Wait(1000) == Visit::Ended) return Visit::Ended;
  WriteStatusRow(Host.Video(), Term.Screen, WaitMessageAttribute,
                 {{1, "Waiting for file access #" + NumberText(int64_t{retries + 1}) + " (" +
                          std::to_string(e) + ")"}});
  Host.GetConsole().Refresh();
  return Visit::Stay;
}

StepResult<Door::OpenLines> Door::ReadBoundedLines(const std::string& name, const std::string& missing,
                                                   size_t count, int64_t maxBytes) {
  if (!FileExists(name)) {
    static_cast<void>(FatalEnd(missing, WriteBack::Nothing));
    return StepEnd::Ended;
  }
  StepResult<DosFile> file = RunStep(FileStep, [&] { return DosFile::Open(name, OpenMode::Input); });
  if (!file) return StepEnd::Ended;
  StepResult<std::vector<std::string>> lines = RunStep(FileStep, [&] { return ReadTextLines(*file, count, maxBytes); });
  if (!lines) return StepEnd::Ended;
  return OpenLines{std::move(*file), std::move(*lines)};
}
