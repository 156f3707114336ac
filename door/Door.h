#pragma once
// The door framework: everything that ties the program to the BBS and to the
// host game. One Door object owns the run's state and the terminal.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "door/DoorState.h"
#include "platform/DosFiles.h"
#include "platform/Platform.h"
#include "term/Terminal.h"

// What the exit leaves: the process's code (always 0), and whether the
// caller's data was written back.
struct DoorExit {
  int Code = 0;
  int Flag = 0;  // 1 when the caller's data was written back
};

// Thrown when the door itself meets an end of the visit: a lost carrier or
// a termination signal at a check, the time limits or the sysop's keys at a
// key wait, a fatal error. It carries the end to the top of the program
// (RunVisit), which runs the exit; nothing else catches it.
struct VisitEnded {
  WriteBack Writeback = WriteBack::Nothing;
};

// What ReadRecordAt found.
enum class RecordRead { Done, PastTheEnd, NoFile };

class Door : public KeyWaitClient {
 public:
  explicit Door(Platform& platform);

  // The run: the visit, then the exit. `visit` returns how its own end
  // writes back; an end that the door meets on the way brings its own. The
  // only place where a run ends.
  DoorExit RunVisit(const std::function<WriteBack()>& visit);
  // The exit after a visit that ended so: ExitDoor, and one more pass when
  // an error inside it ends that pass.
  DoorExit EndRun(WriteBack writeBack);

  // Start-up: command line, node configuration, the caller's line, ANSI probe.
  void StartDoor();
  void ParseCommandLine();
  void ReadConfiguration(const std::string& name);
  void InitPort();
  void DetectAnsi();

  // The caller's record in the host game's player file.
  void LoadPlayerRecord();
  void SavePlayerRecord();
  void SyncPlayerFile();
  void FlushPlayerFile();  // one try, no retry
  RecordRead ReadRecordAt(const std::string& name, int number, std::string& bytes);
  void WriteRecordAt(const std::string& name, int number, std::string_view bytes);
  bool FileExists(std::string_view name);

  // Errors, the error log and every way out.
  // Record and drop file written back, once; the ways out with CallerData
  // call it, and a way out may call it early, before a pause.
  void SaveCallerData();
  // This run never writes the record or the drop file back: they belong to
  // a visit of the same caller on another node.
  void RefuseWriteBack() { State.Run.WriteBackRefused = true; }
  // Logs, saves when asked, beeps and shows the message, then ends the visit.
  [[noreturn]] void FatalExit(const std::string& message, WriteBack writeBack);
  // Runs one file step (open, read, write, rename, directory change) and
  // returns its value. A file-access error (53, 70, 75) is waited on, a
  // second with a numbered message on row 25, and the step is tried again,
  // at most six times; any other error ends the run without writing back.
  template <typename Step>
  auto RetryFileStep(Step&& step) -> decltype(step()) {
    for (int retries = 0;; ++retries) {
      try {
        State.ErrorNote.clear();
        return step();
      } catch (const RuntimeError& error) {
        State.ErrorNote = error.Note;  // logged before the error if it ends the run
        if (!RetryDue(error.Number, retries)) EndOnFileError(error.Number, retries);
        WaitBeforeRetry(error.Number, retries);
      }
    }
  }
  // The same tries and waits, but where RetryFileStep ends the run this
  // gives up and returns false. `beforeWait` runs before each wait.
  template <typename Step>
  bool TryFileStep(Step&& step, const std::function<void()>& beforeWait = {}) {
    for (int retries = 0;; ++retries) {
      try {
        step();
        return true;
      } catch (const RuntimeError& error) {
        if (!RetryDue(error.Number, retries)) return false;
        if (beforeWait) beforeWait();
        WaitBeforeRetry(error.Number, retries);
      }
    }
  }
  // Runs a step that is no file step and returns its value: any error ends
  // the run without writing back.
  template <typename Step>
  auto FatalOnError(Step&& step) -> decltype(step()) {
    try {
      return step();
    } catch (const RuntimeError& error) {
      State.ErrorNote = error.Note;
      ProgramError(error.Number);
    }
  }
  // A file step whose failure must not end the visit: retried as above,
  // then "<what> not written: error #n" is logged and it is given up.
  // True when the step was done.
  bool FileStepOrLog(const std::function<void()>& step, const std::string& what);
  DosFile OpenWithRetry(const std::string& name, OpenMode mode);
  // "Program error #n" to the log; the caller is told, nothing is written back.
  [[noreturn]] void ProgramError(int errorNumber);
  void ReturnToGameDirectory();
  // Appends the line to the error log; false when the log could not be
  // written within the usual tries. It never ends the run: a log that cannot
  // be written must not cost the caller's visit. `beforeWait` runs before
  // each wait for the log.
  bool AppendErrorLog(const std::string& message, const std::function<void()>& beforeWait = {});

  // The sysop's status line on row 25.
  void ShowStatusLine();

  // The caller's time, counted by the clock.
  ClockReading ReadClocks();
  void UpdateTimeLeft();
  [[noreturn]] void TimeLimitExit(TimeLimit limit);

  // The host game's drop file.
  void ReadDropFile();
  void RewriteDropFile();

  // Keys and lines, through the terminal.
  std::string GetKey() { return Term.Input.GetKey(); }
  std::string InputLine(std::string_view prompt) { return Term.Input.InputLine(prompt); }

  // Colour-coded output, through the terminal.
  void PrintCoded(std::string_view text, LineEnd lineEnd) { Term.Output.PrintCoded(text, lineEnd); }
  void PrintInColor(int16_t fg, int16_t bg, int16_t blink, std::string_view text, LineEnd lineEnd) {
    Term.Output.PrintInColor(fg, bg, blink, text, lineEnd);
  }
  void ClearScreen() { Term.Output.ClearScreen(); }

  // Fixed waits (pauses, tones); output is flushed first.
  void Wait(int milliseconds);
  // Ends the visit the carrier-lost way when a termination signal has
  // arrived or the line was found lost; the line itself only records that.
  void CheckTermination();

  Platform& Host;
  DoorState State;
  Terminal Term;

 private:
  // KeyWaitClient
  void WaitBegins() override;
  void WaitPass() override;
  void OtherKey(std::string_view key) override;
  bool EndPending() override;

  DoorExit ExitDoor(WriteBack writeBack);

  void ShowBanner();
  // The local console light grey on black, cleared, cursor at the top.
  void ClearLocalConsole();
  // "Program ERROR, please notify the SysOp ..." to the caller.
  void TellCallerOfError();
  // After `retries` failed tries of a file step, whether this error gets
  // another; the wait and the numbered message on row 25 before it; the end
  // of the run when there is none.
  static bool RetryDue(int errorNumber, int retries);
  void WaitBeforeRetry(int errorNumber, int retries);
  [[noreturn]] void EndOnFileError(int errorNumber, int retries);
  std::string ErrorLogPath();
  std::string DropFilePath() const;
  std::vector<std::string> ReadDropLines();
};
