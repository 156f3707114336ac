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
  State.Run.Exiting = true;  // a carrier lost while this is sent must not start a second exit
  PrintInColor(2, 0, 0, "Program ERROR, please notify the SysOp ...", LineEnd::NewLine);
}

void Door::ProgramError(int e) {
  TellCallerOfError();
  FatalExit("Program error #" + std::to_string(e) + ", Terminating...", WriteBack::Nothing);
}

bool Door::RetryDue(int e, int retries) { return retries < kMaxRetries && IsRetried(e); }

void Door::EndOnFileError(int e, int retries) {
  if (retries < kMaxRetries) {
    ProgramError(e);
    return;
  }
  TellCallerOfError();
  FatalExit("File access error #" + std::to_string(e), WriteBack::Nothing);
}

Visit Door::WaitBeforeRetry(int e, int retries) {
  if (Wait(1000) == Visit::Leave) return Visit::Leave;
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
    FatalExit(missing, WriteBack::Nothing);
    return std::nullopt;
  }
  std::optional<DosFile> file = OpenWithRetry(name, OpenMode::Input);
  if (!file) return std::nullopt;
  std::optional<std::vector<std::string>> lines = RetryFileStep([&] { return ReadTextLines(*file, count, maxBytes); });
  if (!lines) return std::nullopt;
  return OpenLines{std::move(*file), std::move(*lines)};
}
