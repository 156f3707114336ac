#pragma once
// Runs the built pawnshop-admin as a sysop would, in a temporary folder that
// holds a demo to work on.
#include <string>
#include <vector>

#include "door/PlayerRecord.h"
#include "platform/TempDir.h"

struct AdminResult {
  int Exit = -1;
  std::string Out, Err;
};

// Today's MMDDYY by the local clock.
std::string Today();

// A program with these arguments, from `workingDirectory`, standard input
// empty; killed after `seconds` (exit 128 + 9 then).
AdminResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workingDirectory, int seconds = 30);
AdminResult RunAdmin(const std::vector<std::string>& args, const std::string& workingDirectory);
// The built door on a terminal of its own (a pty, TERM=xterm), as a sysop
// starts the demo's local node; what it drew is in Out. Killed after
// `seconds`, as above.
AdminResult RunDoorOnTerminal(const std::vector<std::string>& args, const std::string& workingDirectory,
                              int seconds = 30);

// A temporary folder with the demo written into Root/demo by the tool itself.
struct DemoFolder {
  TempDir Temp;
  std::string Root = Temp.path.string();
  std::string Demo = Root + "/demo";
  std::string DoorDir = Demo + "/door";
  std::string GameDir = Demo + "/game";
  std::string Config = DoorDir + "/BRIMOX1.DAT";
  std::string DropFile = GameDir + "/INFO.1";
  std::string PlayerFile = GameDir + "/PLAYER.DAT";
  std::string CountFile = DoorDir + "/PAWN.AMT";
  std::string RecordsFile = DoorDir + "/PAWN.DAT";

  DemoFolder();
  AdminResult Run(const std::vector<std::string>& args) const { return RunAdmin(args, Root); }

  std::string Read(const std::string& path) const;
  void Write(const std::string& path, const std::string& bytes) const;
  std::vector<std::string> Lines(const std::string& path) const;  // CR LF ends each
  void WriteLines(const std::string& path, const std::vector<std::string>& lines) const;
  // Line n (from 1) of a text file replaced, or the file cut to its first n - 1 lines.
  void SetLine(const std::string& path, size_t n, const std::string& text) const;
  void KeepLines(const std::string& path, size_t count) const;
  // A caller who came in and left on that date, through the shop's register code.
  void AddVisit(const std::string& callerName, const std::string& stamp) const;
  PlayerRecord Player(int recordNumber) const;
  // Every file below Root with its bytes, to see that nothing was written.
  std::vector<std::pair<std::string, std::string>> Snapshot() const;
};
