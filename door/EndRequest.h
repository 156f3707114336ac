#pragma once
// An end of the run as the place that met it records it; the exit plan
// runs it once the visit has returned to the top.
#include <string>

// Whether a way out writes the caller's record and drop file back.
enum class WriteBack { Nothing, CallerData };

// How the exit tells of an end: not at all (the sysop's F3 and F4), in the
// log only (no screen to show it on), or fatal: logged, beeped and shown on
// the local console with its pauses.
enum class EndKind { Quiet, Logged, Fatal };

// Why the run ended, for the visit's history.
enum class EndCause { Left, LostLine, TimeExpired, KeyboardTimeOut, SysopReturned, SysopHungUp, Error };

struct EndRequest {
  EndKind Kind = EndKind::Fatal;
  std::string Message{};
  WriteBack Back = WriteBack::Nothing;
  std::string Note{};  // which file, and what was wrong with it: logged on the line before
  EndCause Cause = EndCause::Error;
};
