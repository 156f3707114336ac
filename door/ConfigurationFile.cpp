/*
 * Turns the configuration's lines into values by their fixed positions, with both directories
 * given a closing separator before they are resolved against the start folder.
 */
#include "door/ConfigurationFile.h"

#include "door/NumberText.h"
#include "door/PlayerRecord.h"
#include "door/StartFolder.h"
#include "door/Text.h"
#include "platform/RuntimeError.h"

// An empty or blank line becomes a lone backslash.
std::string DirectoryLine(std::string_view line) {
  std::string text = TrimRight(line);
  if (!text.empty() && (text.back() == '\\' || text.back() == '/')) return text;
  return TrimBlanks(text) + "\\";
}

void ParseConfiguration(const std::vector<std::string>& lines, ConfigurationValues& v,
                        std::string_view startFolder) {
  v.GameDirectory = FromStartFolder(startFolder, DirectoryLine(LineAt(lines, 1)));
  v.FrameworkDirectory = FromStartFolder(startFolder, DirectoryLine(LineAt(lines, 2)));
  for (size_t n = 3; n <= 6; ++n) LineAt(lines, n);  // read past, not used
  v.PortIrq = RoundToInt16(ReadNumber(LineAt(lines, 7)));
}

ConfigurationValues ParseConfiguration(const std::vector<std::string>& lines, std::string_view startFolder) {
  ConfigurationValues v;
  ParseConfiguration(lines, v, startFolder);
  return v;
}
