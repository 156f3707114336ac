#include "door/ConfigurationFile.h"

#include "door/NumberText.h"
#include "door/PlayerRecord.h"
#include "door/Text.h"
#include "platform/RuntimeError.h"

std::string DirectoryLine(std::string_view line) {
  std::string text = TrimRight(line);
  if (!text.empty() && (text.back() == '\\' || text.back() == '/')) return text;
  return TrimBlanks(text) + "\\";
}

ConfigurationValues ParseConfiguration(const std::vector<std::string>& lines) {
  if (lines.size() < ConfigurationLines) throw RuntimeError(ErrorNumber::InputPastEnd);
  ConfigurationValues v;
  v.GameDirectory = DirectoryLine(lines[0]);
  v.FrameworkDirectory = DirectoryLine(lines[1]);
  v.PortIrq = RoundToInt16(ReadNumber(lines[6]));
  return v;
}
