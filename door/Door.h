#pragma once
// The door framework: everything that ties the program to the BBS and to the
// host game. One Door object owns the run's state and the terminal.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "door/DoorState.h"
#include "door/Visit.h"
#include "platform/DosFiles.h"
#include "platform/Platform.h"
#include "term/Terminal.h"

// What the exit leaves: the process's code (always 0), and whether the
// caller's data was written back.
struct DoorExit {
  int Code = 0;
  int Flag = 0;  // 1 when the caller's data was written back
};

// How a file step tried without ending the run came out: done, given up
// after the usual tries, or the visit ended during its waits.
enum class [[nodiscard]] StepOutcome { Done, GivenUp, Ended };

// What a step that may meet an end of the visit gives back: Visit for a
// step without a value, else its value (none when the visit ended).
template <typename T>
using StepResult = std::conditional_t<std::is_void_v<T>, Visit, std::optional<T>>;

// What ReadRecordAt found.
enum class RecordRead { Done, PastTheEnd, NoFile };

class Door : public KeyWaitClient {
 public:
  explicit Door(Platform& platform);

  // The run: the visit, then the exit. `visit` returns how its own end
  // writes back, or none when the door met an end on the way, which brings
  // its own (RunFlags::End). The only place where a run ends.
  DoorExit RunVisit(const std::function<std::optional<WriteBack>()>& visit);
  // The exit after a visit that ended so: ExitDoor, and one more pass when
  // an error inside it ends that pass.
  DoorExit EndRun(WriteBack writeBack);
  // Whether the door has met an end of the visit: every step then returns
  // at once, up to the top of the program.
  bool EndMet() const { return State.Run.End.has_value(); }

  // Start-up: command line, node configuration, the caller's line, ANSI
  // probe. Each returns Leave when the run ended in it.
  Visit StartDoor();
  Visit ParseCommandLine();
  Visit ReadConfiguration(const std::string& name);
  Visit InitPort();
  Visit DetectAnsi();
  // One door per node: a second one tells its caller and ends.
  Visit ClaimNode();
  // Local mode with no terminal to draw on: said on standard error and in
  // the log, and the run ends at once.
  Visit EndWithoutTerminal(const std::string& why);

  // The caller's record in the host game's player file.
  Visit LoadPlayerRecord();
  // Writes only while the caller's slot still holds the caller's name (the
  // record is then unflushed); else logs it and writes nothing.
  Visit SavePlayerRecord();
  Visit SyncPlayerFile();
  void FlushPlayerFile();  // one try, no retry
  // None when the run ended in the read.
  [[nodiscard]] std::optional<RecordRead> ReadRecordAt(const std::string& name, int number, std::string& bytes);
  bool FileExists(std::string_view name);

  // Errors, the error log and every way out. The ends (FatalExit,
  // ProgramError, TimeLimitExit) record the end in RunFlags::End and return;
  // whoever calls one returns at once, and so do their callers.
  // Record and drop file written back, once; the ways out with CallerData
  // call it, and a way out may call it early, before a pause.
  Visit SaveCallerData();
  // This run never writes the record or the drop file back: they belong to
  // a visit of the same caller on another node.
  void RefuseWriteBack() { State.Run.WriteBackRefused = true; }
  // Logs, saves when asked, beeps and shows the message, then ends the
  // visit. An end met inside it (an error while saving) takes its place:
  // this one then stops at once and that one's write-back counts.
  void FatalExit(const std::string& message, WriteBack writeBack);
  // Runs one file step (open, read, write, rename, directory change) and
  // returns its value. A file-access error (53, 70, 75) is waited on, a
  // second with a numbered message on row 25, and the step is tried again,
  // at most six times; any other error ends the run without writing back.
  template <typename Step>
  [[nodiscard]] auto RetryFileStep(Step&& step) -> StepResult<decltype(step())> {
    using Value = decltype(step());
    for (int retries = 0;; ++retries) {
      try {
        State.ErrorNote.clear();
        return Completed(step);
      } catch (const RuntimeError& error) {
        State.ErrorNote = error.Note;  // logged before the error if it ends the run
        if (!RetryDue(error.Number, retries)) {
          EndOnFileError(error.Number, retries);
          return Ended<Value>();
        }
        if (WaitBeforeRetry(error.Number, retries) == Visit::Leave) return Ended<Value>();
      }
    }
  }
  // The same tries and waits, but where RetryFileStep ends the run this
  // gives up. `beforeWait` runs before each wait; Leave from it ends the
  // tries as an end of the visit.
  template <typename Step>
  StepOutcome TryFileStep(Step&& step, const std::function<Visit()>& beforeWait = {}) {
    for (int retries = 0;; ++retries) {
      try {
        step();
        return StepOutcome::Done;
      } catch (const RuntimeError& error) {
        if (!RetryDue(error.Number, retries)) return StepOutcome::GivenUp;
        if (beforeWait && beforeWait() == Visit::Leave) return StepOutcome::Ended;
        if (WaitBeforeRetry(error.Number, retries) == Visit::Leave) return StepOutcome::Ended;
      }
    }
  }
  // Runs a step that is no file step and returns its value: any error ends
  // the run without writing back.
  template <typename Step>
  [[nodiscard]] auto FatalOnError(Step&& step) -> StepResult<decltype(step())> {
    try {
      return Completed(step);
    } catch (const RuntimeError& error) {
      State.ErrorNote = error.Note;
      ProgramError(error.Number);
      return Ended<decltype(step())>();
    }
  }
  // A file step whose failure must not end the visit: retried as above,
  // then "<what> not written: error #n" is logged and it is given up.
  StepOutcome FileStepOrLog(const std::function<void()>& step, const std::string& what);
  // None when the run ended in the tries.
  [[nodiscard]] std::optional<DosFile> OpenWithRetry(const std::string& name, OpenMode mode);
  // "Program error #n" to the log; the caller is told, nothing is written back.
  void ProgramError(int errorNumber);
  void ReturnToGameDirectory();
  // Appends the line to the error log; GivenUp when the log could not be
  // written within the usual tries. The log itself never ends the run: a
  // log that cannot be written must not cost the caller's visit (but a
  // wait for it may meet an end). `beforeWait` runs before each wait for
  // the log.
  StepOutcome AppendErrorLog(const std::string& message, const std::function<Visit()>& beforeWait = {});

  // The sysop's status line on row 25.
  void ShowStatusLine();
  // The minutes shown on row 25 are older than the count: the next
  // ShowStatusLine redraws it.
  bool StatusLineBehind() const;

  // The caller's time, counted by the clock.
  ClockReading ReadClocks();
  void UpdateTimeLeft();
  void TimeLimitExit(TimeLimit limit);

  // The host game's drop file.
  Visit ReadDropFile();
  Visit RewriteDropFile();

  // Keys and lines, through the terminal; none when the visit ended during
  // the wait.
  [[nodiscard]] std::optional<std::string> GetKey() { return Term.Input.GetKey(); }
  [[nodiscard]] std::optional<std::string> InputLine(std::string_view prompt) { return Term.Input.InputLine(prompt); }

  // Colour-coded output, through the terminal.
  void PrintCoded(std::string_view text, LineEnd lineEnd) { Term.Output.PrintCoded(text, lineEnd); }
  void PrintInColor(int16_t fg, int16_t bg, int16_t blink, std::string_view text, LineEnd lineEnd) {
    Term.Output.PrintInColor(fg, bg, blink, text, lineEnd);
  }
  void ClearScreen() { Term.Output.ClearScreen(); }

  // Fixed waits (pauses, tones); output is flushed first. Leave when the
  // visit ended at the check before or after it.
  Visit Wait(int milliseconds);
  // Ends the visit the carrier-lost way when a termination signal has
  // arrived or the line was found lost (the line itself only records that),
  // and returns Leave.
  Visit CheckTermination();

  Platform& Host;
  DoorState State;
  Terminal Term;

 private:
  // KeyWaitClient
  void WaitBegins() override;
  bool WaitPass() override;
  bool OtherKey(std::string_view key) override;
  bool EndPending() override;
  int MillisecondsToNextChange() override;

  // None when an error ended this pass (EndRun then runs the next).
  std::optional<DoorExit> ExitDoor(WriteBack writeBack);

  // A step's value as its StepResult: Stay for a step without one.
  template <typename Step>
  static auto Completed(Step& step) -> StepResult<decltype(step())> {
    if constexpr (std::is_void_v<decltype(step())>) {
      step();
      return Visit::Stay;
    } else {
      return step();
    }
  }
  // What a step gives back when the visit ended in it.
  template <typename Value>
  static StepResult<Value> Ended() {
    if constexpr (std::is_void_v<Value>) {
      return Visit::Leave;
    } else {
      return std::nullopt;
    }
  }

  [[nodiscard]] std::optional<bool> WriteCallerSlot(std::string_view bytes);
  bool SlotHoldsCaller(DosFile& file, int64_t at);
  Visit ShowBanner();
  // The local console light grey on black, cleared, cursor at the top.
  void ClearLocalConsole();
  // "Program ERROR, please notify the SysOp ..." to the caller.
  void TellCallerOfError();
  // After `retries` failed tries of a file step, whether this error gets
  // another; the wait and the numbered message on row 25 before it; the end
  // of the run when there is none.
  static bool RetryDue(int errorNumber, int retries);
  Visit WaitBeforeRetry(int errorNumber, int retries);
  void EndOnFileError(int errorNumber, int retries);
  std::string ErrorLogPath();
  std::string DropFilePath() const;
  // A text file of the node read at most `count` lines and `maxBytes` into
  // it, and still open: the configuration is parsed before it is closed.
  struct OpenLines {
    DosFile File;
    std::vector<std::string> Lines;
  };
  // None when the run ended: `missing` when there is no such file, else in
  // the open's or the read's tries.
  [[nodiscard]] std::optional<OpenLines> ReadBoundedLines(const std::string& name, const std::string& missing,
                                                          size_t count, int64_t maxBytes);
  [[nodiscard]] std::optional<std::vector<std::string>> ReadDropLines();
};
