#pragma once
// The framework's state for one run: what the command line, the node's
// configuration and the drop file said, and what the exit, the status line,
// the time limits and the error routine keep between steps.
#include <cstdint>
#include <string>

#include "door/PlayerRecord.h"

struct DoorState {
  // Program identity, set by the shop before StartDoor.
  std::string DoorName;     // 30 characters
  std::string DoorVersion;  // 10 characters

  // Command line (its arguments joined with single blanks).
  std::string CommandLine;
  std::string DoorPath;
  std::string NodeConfigFile;
  int16_t NodeNumber = 0;
  int16_t HandshakeMode = 0;
  int16_t DebugStatus = 0;

  // Node configuration.
  std::string GameDirectory;       // ends in a backslash or slash
  std::string FrameworkDirectory;  // ends in a backslash or slash
  int16_t PortIrq = 0;
  int16_t ConfigLoaded = 0;

  // Drop file.
  int16_t PlayerNumber = 0;
  int16_t FairyFlag = 0;
  int16_t TimeLeft = 0;
  std::string DropPlayerName;  // 30 characters
  int16_t PortNumber = 0;
  int32_t BaudRate = 0;
  int32_t OverrideBaudRate = 0;
  int16_t UseFossil = 0;

  // Mode of the run.
  int16_t LocalMode = 0;
  int16_t PortOpened = 0;
  bool RecordLoaded = false;

  // The caller's record.
  int16_t RecordNumber = 0;
  std::string PlayerFilePath;
  PlayerRecord Player;

  // Status line.
  std::string StatusText;  // 50 characters
  int16_t LastTimeShown = 0;
  std::string LastStatusShown;

  // Time limits.
  int16_t LastTimeLeft = 0;
  int16_t EndMinute = 0;
  int16_t StartMinute = 0;
  int32_t WaitStartMinuteCount = 0;  // minute changes seen when the wait began
  int32_t MinuteChanges = 0;          // minute changes of the clock seen so far
  int16_t LastMinuteSeen = -1;

  // Error routine.
  int16_t RetryCount = 0;
  int16_t RetryPending = 0;
  int ExitPasses = 0;  // ExitDoor entries, so an error inside it cannot loop
  int FatalDepth = 0;  // FatalExit entries, so a log that cannot be written cannot loop
  bool Exiting = false;          // an exit has begun: signals and carrier loss start no other
  bool CallerDataSaved = false;  // record and drop file are written back
  // How long a lock held by another copy of the door is waited for before
  // it counts as a file-access error (70) and goes to the retry.
  int LockBoundMs = 500;
};
