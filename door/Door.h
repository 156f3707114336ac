#pragma once
// The door framework: everything that ties the program to the BBS and to the
// host game. One Door object owns the run's state, the terminal and the
// small pieces it drives (the status line, the error log, the drop file,
// the caller's record in the player file).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "door/DoorState.h"
#include "door/DropFile.h"
#include "door/ErrorLog.h"
#include "door/ExitPlan.h"
#include "door/PlayerFile.h"
#include "door/StatusLine.h"
#include "door/StepRunner.h"
#include "term/Visit.h"
#include "term/Outcome.h"
#include "platform/DosFiles.h"
#include "platform/Platform.h"
#include "term/Terminal.h"

class ChatScreen;

// What the exit leaves: the process's code (always 0), and whether the
// caller's data was written back.
struct ExitReport {
  int Code = 0;
  int Flag = 0;  // 1 when the caller's data was written back
  EndCause Cause = EndCause::Left;
  std::string Message;  // the end's own, for an error
};

class Door : public KeyWaitClient, private BetweenTries, private StepEnds {
 public:
  explicit Door(Platform& platform);
  // Never copied or moved: the door is its terminal's key-wait client and
  // its step runner's BetweenTries and StepEnds, its pieces share that
  // runner and the terminal's screen, and the line's carrier handler holds it.
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  // What the program hands the door before StartDoor; each call replaces
  // the whole of it.
  void Prepare(DoorSetup setup);
  const DoorSetup& Setup() const { return state_.Setup; }

  // What the run stands at, to be read: the command line as parsed, the
  // caller's minutes as last counted, the caller's line as it was opened
  // (none when it was not), and the end met and not yet taken by the exit.
  const CommandLineValues& Command() const { return state_.Command; }
  int16_t TimeLeft() const { return state_.Time.Left(); }
  std::optional<LineSettings> OpenedPort() const {
    return state_.Run.PortOpened ? std::optional<LineSettings>(state_.Port) : std::nullopt;
  }
  const std::optional<EndRequest>& RecordedEnd() const { return state_.End.Recorded(); }
  // The caller's record as the visit has changed it so far.
  PlayerRecord& Player() { return callerRecord_.Record(); }
  const PlayerRecord& Player() const { return callerRecord_.Record(); }

  // The run: the visit, then the exit. The only place where a run ends.
  // A visit that ends its own way writes the caller's data back.
  ExitReport RunVisit(const std::function<Visit()>& visit);
  // The exit plan, once: the end that the door met (DoorState::End), or else
  // the visit's own end, which writes back as asked. In order: a fatal
  // end's log, save, beep, message and pauses; the record and drop file;
  // the game directory; the terminal and the line; the local console.
  ExitReport Exit(WriteBack ownEnd);

  // Start-up: command line, node configuration, the drop file, the caller's
  // line, ANSI probe. Each returns Ended when the run ended in it.
  Visit StartDoor();
  Visit ParseCommandLine();
  Visit ReadConfiguration(const std::string& name);

  // The runner the door's pieces share, for a piece made beside them.
  StepRunner& Steps() { return steps_; }
  // The step runner's: a step run under its policy, the task under way, the ends.
  template <typename Step>
  auto RunStep(const StepPolicy& policy, Step&& step, const std::function<Visit()>& beforeWait = {}) {
    return steps_.RunStep(policy, std::forward<Step>(step), beforeWait);
  }
  [[nodiscard]] StepRunner::DoingTask Doing(std::string what) { return steps_.Doing(std::move(what)); }
  Visit FatalEnd(std::string message, WriteBack writeBack, std::string note = {}) {
    return steps_.FatalEnd(std::move(message), writeBack, std::move(note));
  }
  Visit ProgramError(int errorNumber, std::string note = {}) { return steps_.ProgramError(errorNumber, std::move(note)); }

  // Errors, the error log and every way out. The ends (FatalEnd,
  // ProgramError, TimeLimitExit) record the end in
  // DoorState::End and return Ended; whoever calls one returns at once, and
  // so do their callers.
  // Record and drop file written back, once; the ways out with CallerData
  // call it, and a way out may call it early, before a pause.
  Visit SaveCallerData();
  // Runs as soon as the caller's record is written back, on whatever way
  // out, before the drop file; told whether the record changed since it was
  // loaded (the shop then counts the visit in its register).
  void AfterRecordWritten(std::function<Visit(bool changed)> step) { afterRecordWritten_ = std::move(step); }
  // This run never writes the record or the drop file back: they belong to
  // a visit of the same caller on another node.
  void RefuseWriteBack() { state_.Run.WriteBackRefused = true; }
  // Appends the line to the error log (ErrorLog::Append): GivenUp when the
  // log could not be written within its tries, and the line then went to
  // the system log. A log that cannot be written must not cost the caller's
  // visit, but a wait for it may meet an end.
  Outcome<void> AppendErrorLog(const std::string& message, StepTries tries = StepTries::FileAccess,
                                  const std::function<Visit()>& beforeWait = {}) {
    return errorLog_.Append(message, tries, beforeWait);
  }

  // The caller's time, counted by the clock.
  void UpdateTimeLeft();
  Visit TimeLimitExit(TimeLimit limit);

  // Keys and lines, through the terminal; Ended when the visit ended during
  // the wait.
  Outcome<KeyPress> GetKey() { return term_.Input.GetKey(); }
  Outcome<std::string> InputLine(std::string_view prompt) { return term_.Input.InputLine(prompt); }

  // Colour-coded output, through the terminal.
  void PrintCoded(std::string_view text, LineEnd lineEnd) { term_.Output.PrintCoded(text, lineEnd); }
  void PrintInColor(int16_t fg, int16_t bg, int16_t blink, std::string_view text, LineEnd lineEnd) {
    term_.Output.PrintInColor(fg, bg, blink, text, lineEnd);
  }
  void ClearScreen() { term_.Output.ClearScreen(); }

  // Fixed waits (pauses, tones); output is flushed first. Ended when the
  // visit ended at the check before or after it.
  Visit Wait(int milliseconds);

  // The host game's colour codes in `text`, as this caller's terminal takes them.
  void ConvertHostCodes(std::string& text);
  Clock& GetClock() { return host_.GetClock(); }
  const Terminal& CallerTerminal() const { return term_; }

 private:
  // The run's state: the door's own, read from outside through the queries
  // above.
  DoorState state_;
  Platform& host_;
  Terminal term_;
  // Every step that may raise a run-time error runs here; the pieces below share it.
  StepRunner steps_;
  StatusLine statusLine_;
  // BRIMOX.ERR, and the system log when it cannot be written.
  ErrorLog errorLog_;

  // KeyWaitClient
  void WaitBegins() override;
  Visit WaitPass() override;
  Visit FunctionKey(int number) override;
  bool LineFoundLost() override;

  std::function<Visit(bool changed)> afterRecordWritten_;
  int MillisecondsToNextChange() override;
  // A chat a watcher opened, held until it ends with the caller's time
  // paused; the caller's screen is then drawn again as it was.
  Visit ChatWithSysop(ChatChannel& chat);
  Visit HoldChat(ChatChannel& chat, ChatScreen& screen);
  Visit LocalKeysDuringChat(ChatScreen& screen);
  Visit SysopKey(const std::string& key);
  // The sysop's status line redrawn when it would show something new.
  Visit ShowStatusLine();

  // BetweenTries, StepEnds: what the step runner asks of the door.
  Visit BeforeRetry(int errorNumber, int retries) override;
  Visit RecordEnd(EndRequest end) override;
  void NoteOnEnd(const std::string& note) override;
  Outcome<> LogGivenUp(const std::string& message) override;
  void TellCallerOfError() override;
  // Opens the caller's line for a start-up that ended before it did; true
  // when the caller can now be told.
  bool OpenLineToTellCaller();

  // The exit plan's steps (ExitPlan.h). Ended: a file error met in the step.
  Outcome<> RunExitStep(ExitStep step, ExitRun& run);
  // The end logged, and the caller's data saved before any wait for the log
  // and right after it; a save that fails is logged in its place.
  void LogEnd(ExitRun& run);
  // A fatal end's note and message in the log; Ended when `beforeWait` ended it.
  Visit LogFatal(const EndRequest& end, const std::function<Visit()>& beforeWait);
  // The beep, the message on the local console, the pauses.
  void ShowOnConsole(const EndRequest& end);
  Visit SaveOnce(ExitRun& run);
  // leave: the bytes that put the caller's cursor below the door's last text.
  void ReleaseLine(const std::string& leave);
  std::string CursorBelowLastText();
  void RestoreConsole();

  // Start-up's own steps.
  // The drop file read; the run takes the caller, the line, the terminal's
  // ANSI mode and the minutes left from it.
  Visit ReadDropFile();
  Visit InitPort();
  Visit DetectAnsi();
  // One door per node: a second one tells its caller and ends.
  Visit ClaimNode();
  // Local mode with no terminal to draw on: said on standard error and in
  // the log, and the run ends at once.
  Visit EndWithoutTerminal(const std::string& why);

  // Both clocks read at once.
  ClockReading ReadClocks();
  // Ends the visit the carrier-lost way when a termination signal has
  // arrived or the line was found lost (the line itself only records that),
  // and returns Ended.
  Visit CheckTermination();
  void ReturnToGameDirectory();

  // The caller's record saved; a slot that no longer holds the caller is
  // logged, and nothing is written.
  Outcome<> SavePlayerRecord();
  Visit ShowBanner();
  // The local console light grey on black, cleared, cursor at the top.
  void ClearLocalConsole();
  DropFile dropFile_;
  // The caller's record in the host game's player file.
  PlayerFile callerRecord_;
};
