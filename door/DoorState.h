#pragma once
// The framework's state for one run: the inputs as parsed (command line,
// node configuration, drop file), the line as set up, the caller's time, and
// the flags of the run and its end. The caller's record is the player file's
// (PlayerFile.h).
#include <cstdint>
#include <optional>
#include <string>

#include "door/CommandLine.h"
#include "door/ConfigurationFile.h"
#include "door/DoorSetup.h"
#include "door/DropFileFormat.h"
#include "door/RunEnd.h"
#include "door/TimeLimits.h"

// The caller's line as InitPort set it up from the inputs.
struct LineSettings {
  int32_t BaudRate = 0;
  int16_t Irq = 0;  // a FOSSIL driver answers with its status in its place
  int16_t HandshakeMode = 0;
};

// What the run has done so far, for the ways out.
struct RunFlags {
  bool ConfigLoaded = false;
  bool LocalMode = false;
  bool PortOpened = false;
  bool TerminalSetUp = false;  // the probe gave the caller a scrolling region and origin mode
  bool DropFileRead = false;  // else the line may still be the caller's on standard input and output
  bool RecordLoaded = false;
  bool CallerDataSaved = false;  // record and drop file are written back
  bool WriteBackRefused = false; // the caller's visit on another node owns them
};

struct DoorState {
  DoorSetup Setup;

  // The inputs, each as its parser gave it.
  std::string StartFolder;  // where the door was started; relative folders are taken from it
  CommandLineValues Command;
  ConfigurationValues Config;
  DropFileValues Drop;

  LineSettings Port;
  RunFlags Run;
  RunEnd End;

  TimeLimits Time;
};
