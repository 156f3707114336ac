#pragma once
// The exit plan: its steps in the order they run, each once, and what one
// way out carries from step to step. Only the caller's files can fail: one
// that does is announced in its place, and it and the rest get one plain try.
#include <string>

#include "door/EndRequest.h"
#include "door/StepPolicy.h"

enum class ExitStep {
  LogEnd,          // a fatal end's note and message, the caller's data saved before any wait for them
  ShowEnd,         // a fatal end's beep, message on the local console, pauses
  SaveCallerData,  // record and drop file, when the end writes back and they are not yet saved
  FlushRecord,     // a written record still unflushed
  GameDirectory,   // back to the game's directory
  ReleaseLine,     // the caller's terminal given back, the line flushed and closed
  RestoreConsole,  // the local console cleared and given back
};

inline constexpr ExitStep ExitPlan[] = {
    ExitStep::LogEnd,      ExitStep::ShowEnd,       ExitStep::SaveCallerData, ExitStep::FlushRecord,
    ExitStep::GameDirectory, ExitStep::ReleaseLine, ExitStep::RestoreConsole,
};

struct ExitRun {
  // The end that counts: a save that fails while it is logged takes its place.
  EndRequest End;
  WriteBack Back = WriteBack::Nothing;  // what the files still write back
  StepTries Tries = StepTries::FileAccess;
  bool SaveRun = false;  // the save runs once per way out
  // Where the caller's cursor goes after the terminal's resets: taken before
  // the local console alone shows the end.
  std::string Leave{};
};
