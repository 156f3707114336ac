#include "door/BoundedLines.h"

#include "door/FileExists.h"
#include "door/StepRunner.h"
#include "door/Text.h"

StepResult<OpenLines> ReadBoundedLines(StepRunner& steps, const std::string& name, const std::string& missing,
                                       size_t count, int64_t maxBytes) {
  if (!FileExists(name)) {
    static_cast<void>(steps.FatalEnd(missing, WriteBack::Nothing));
    return StepEnd::Ended;
  }
  StepResult<DosFile> file = steps.RunStep(FileStep, [&] { return DosFile::Open(name, OpenMode::Input); });
  if (!file) return StepEnd::Ended;
  StepResult<std::vector<std::string>> lines =
      steps.RunStep(FileStep, [&] { return ReadTextLines(*file, count, maxBytes); });
  if (!lines) return StepEnd::Ended;
  return OpenLines{std::move(*file), std::move(*lines)};
}
