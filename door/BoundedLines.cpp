/*
 * Ends the run with the caller's message when the file is missing; otherwise opens and reads it as
 * two separately retried steps.
 */
#include "door/BoundedLines.h"

#include "door/FileExists.h"
#include "door/StepRunner.h"
#include "door/Text.h"

Outcome<OpenLines> ReadBoundedLines(StepRunner& steps, const std::string& name, const std::string& missing,
                                       size_t count, int64_t maxBytes) {
  if (!FileExists(name)) {
    static_cast<void>(steps.FatalEnd(missing, WriteBack::Nothing));
    return Visit::Ended;
  }
  Outcome<DosFile> file = steps.RunStep(FileStep, [&] { return DosFile::Open(name, OpenMode::Input); });
  if (!file) return Visit::Ended;
  // A retry here reads through the file already opened; it does not open it again.
  Outcome<std::vector<std::string>> lines =
      steps.RunStep(FileStep, [&] { return ReadTextLines(*file, count, maxBytes); });
  if (!lines) return Visit::Ended;
  // Moving the file out keeps it open past this return.
  return OpenLines{std::move(*file), std::move(*lines)};
}
