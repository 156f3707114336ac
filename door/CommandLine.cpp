/*
 * Finds the switches in an upper-cased copy and cuts the values out of the original text at the
 * same positions, which is how paths keep their case. "/CP" must come first and "/N" after it; the
 * other two switches may stand anywhere.
 */
#include "door/CommandLine.h"

#include "door/NumberText.h"
#include "door/StartFolder.h"
#include "door/Text.h"

namespace {
// A switch counts only at the start of a word, so a Unix path such as
// /srv/nodes/db stays whole. Searches the upper-cased copy.
size_t FindSwitch(const std::string& upper, std::string_view name, size_t from = 0) {
  // In "/SRV/NODES/DB" the "/N" follows a V, so the search moves on.
  for (size_t at = upper.find(name, from); at != std::string::npos; at = upper.find(name, at + 1))
    if (at == 0 || upper[at - 1] == ' ') return at;
  return std::string::npos;
}
}  // namespace

std::string NodeConfigName(int16_t node) { return "BRIMOX" + std::to_string(node) + ".DAT"; }

CommandLineResult ParseCommandLine(std::string_view commandLine, std::string_view startFolder) {
  CommandLineResult result;
  size_t first = commandLine.find_first_not_of(' ');
  std::string_view text = first == std::string_view::npos ? std::string_view{} : commandLine.substr(first);
  std::string upper = UpperCase(text);

  size_t cp = upper.find("/CP");
  if (cp == std::string::npos) {
    result.Error = CommandLineError::NoDoorPath;
    return result;
  }
  size_t pathStart = cp + 3;
  CommandLineValues& v = result.Values;
  // Filled before "/N" is looked for, so it is present even when the result is NoNode.
  if (size_t blank = text.find(' ', pathStart); blank != std::string_view::npos)
    v.RegisterDirectory = FromStartFolder(startFolder, text.substr(pathStart, blank - pathStart));
  size_t node = pathStart < upper.size() ? FindSwitch(upper, "/N", pathStart + 1) : std::string::npos;
  if (node == std::string::npos) {
    result.Error = CommandLineError::NoNode;
    return result;
  }
  // The blank before "/N" is left out: in "/CP/srv/door /N3" the path starts at 3 and the switch
  // at 13, giving 9 characters.
  v.DoorPath = FromStartFolder(startFolder, text.substr(pathStart, node - 1 - pathStart));
  // At most two characters are read, so "/N123" passes on "12".
  v.NodeNumber = RoundToInt16(ReadNumber(text.substr(node + 2, 2)));
  v.NodeConfigFile = v.DoorPath + "\\" + NodeConfigName(v.NodeNumber);
  if (size_t hs = FindSwitch(upper, "/HS"); hs != std::string::npos)
    v.HandshakeMode = RoundToInt16(ReadNumber(text.substr(hs + 3, 1)));
  if (FindSwitch(upper, "/DB") != std::string::npos) v.DebugStatus = true;
  return result;
}

std::string JoinArguments(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}
