// The run-time error routine and the wait-and-retry of file-access errors.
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

bool Door::RetryDue(int e, int retries) { return retries < kMaxRetries && IsRetried(e); }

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

StepOutcome Door::FileStepOrLog(const std::function<void()>& step, const std::string& what) {
  std::string failure;
  StepOutcome outcome = TryFileStep([&] {
    try {
      step();
    } catch (const RuntimeError& e) {
      failure = "error #" + std::to_string(e.Number) + (e.Note.empty() ? "" : " (" + e.Note + ")");
      throw;
    }
  });
  if (outcome != StepOutcome::GivenUp) return outcome;
  if (AppendErrorLog(what + " not written: " + failure) == StepOutcome::Ended) return StepOutcome::Ended;
  return StepOutcome::GivenUp;
}

std::optional<DosFile> Door::OpenWithRetry(const std::string& name, OpenMode mode) {
  return RetryFileStep([&] { return DosFile::Open(name, mode); });
}

std::optional<Door::OpenLines> Door::ReadBoundedLines(const std::string& name, const std::string& missing,
                                                      size_t count, int64_t maxBytes) {
  if (!FileExists(name)) {
    static_cast<void>(FatalEnd(missing, WriteBack::Nothing));
    return std::nullopt;
  }
  std::optional<DosFile> file = OpenWithRetry(name, OpenMode::Input);
  if (!file) return std::nullopt;
  std::optional<std::vector<std::string>> lines = RetryFileStep([&] { return ReadTextLines(*file, count, maxBytes); });
  if (!lines) return std::nullopt;
  return OpenLines{std::move(*file), std::move(*lines)};
}
