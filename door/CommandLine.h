#pragma once
// The door's command line: /CP<door dir> /N<node> [/HS<n>] [/DB], switches in
// any letter case. Paths keep the case in which they were written.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct CommandLineValues {
  std::string DoorPath;
  int16_t NodeNumber = 0;
  int16_t HandshakeMode = 0;
  bool DebugStatus = false;  // /DB: the record's figures on row 25
  std::string NodeConfigFile;  // DoorPath + "\BRIMOX" + node + ".DAT"
  // The visit register's folder has a rule of its own: the text after "/CP"
  // up to the first blank, none when no blank follows. Found whether or not
  // a "/N" follows; it differs from DoorPath only for a folder with a blank.
  std::optional<std::string> RegisterDirectory;
};

enum class CommandLineError {
  None,
  NoDoorPath,  // no "/CP"
  NoNode,      // no "/N" after the "/CP" text
};

struct CommandLineResult {
  CommandLineError Error = CommandLineError::None;
  CommandLineValues Values;
};

// Throws RuntimeError 6 for a node number that does not fit 16 bits.
// Relative folders are taken from `startFolder` (see StartFolder.h).
CommandLineResult ParseCommandLine(std::string_view commandLine, std::string_view startFolder = {});

// The program's arguments joined with single blanks.
std::string JoinArguments(int argc, const char* const* argv);

// "BRIMOX" + node digits + ".DAT".
std::string NodeConfigName(int16_t node);
