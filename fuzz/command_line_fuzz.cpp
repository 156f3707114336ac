// The door's command line, whatever the BBS puts on it. Only overflow (6)
// of the node number may come out; a line that is taken gives a door path
// from the line itself, the node's configuration name beside it and the
// register's folder in front of both.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "door/CommandLine.h"
#include "door/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  CommandLineResult r;
  try {
    r = ParseCommandLine(text);
  } catch (const RuntimeError& e) {
    Require(e.Number == ErrorNumber::Overflow, "only overflow from the command line");
    return 0;
  }
  std::string upper = UpperCase(text);
  if (upper.find("/CP") == std::string::npos) {
    Require(r.Error == CommandLineError::NoDoorPath, "no /CP, no door path");
    return 0;
  }
  if (r.Error != CommandLineError::None) {
    Require(r.Error == CommandLineError::NoNode, "with /CP only the node can be missing");
    return 0;
  }
  const CommandLineValues& v = r.Values;
  Require(text.find("/CP" + v.DoorPath) != std::string::npos ||
              upper.find("/CP" + UpperCase(v.DoorPath)) != std::string::npos,
          "the door path follows /CP on the line");
  // The blank in front of "/N" ends the register's folder at the latest.
  Require(v.RegisterDirectory && *v.RegisterDirectory == v.DoorPath.substr(0, v.DoorPath.find(' ')),
          "the register's folder is the door path up to its first blank");
  Require(v.NodeConfigFile == v.DoorPath + "\\" + NodeConfigName(v.NodeNumber), "configuration name");
  Require(v.DebugStatus == 0 || v.DebugStatus == 1, "DebugStatus is a flag");
  Require(v.HandshakeMode >= 0 && v.HandshakeMode <= 9, "a one-character handshake mode");
  return 0;
}
