// The door's side of the step runner: the caller told of an error, the wait
// before another try, a given-up step's log line; the bounded read of a node's
// text file.
#include "door/Door.h"
#include "door/FileExists.h"
#include "door/NumberText.h"
#include "door/StatusLine.h"
#include "door/Text.h"

void Door::TellCallerOfError() {
  PrintInColor(2, 0, 0, "Program ERROR, please notify the SysOp ...", LineEnd::NewLine);
}

StepResult<void> Door::LogError(const std::string& message) { return AppendErrorLog(message); }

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
