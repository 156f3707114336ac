#pragma once
// The framework's per-node configuration, BRIMOX<node>.DAT in the door's
// directory: seven text lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ConfigurationValues {
  std::string GameDirectory;       // ends in a backslash or slash
  std::string FrameworkDirectory;  // ends in a backslash or slash
  int16_t PortIrq = 0;
};

constexpr size_t ConfigurationLines = 7;
// Seven lines of at most 4096 bytes fit in this; a larger file is corrupt.
constexpr int64_t ConfigurationMaxBytes = 64 * 1024;

// Throws RuntimeError 62 when a line is missing, 6 when line 7's number does
// not fit 16 bits. Relative directories (lines 1 and 2) are taken from
// `startFolder` (see StartFolder.h).
ConfigurationValues ParseConfiguration(const std::vector<std::string>& lines, std::string_view startFolder = {});
// The same, filling `values` line by line: after an error they hold what the
// lines before it gave (the error log's directory, from line 2, among them).
void ParseConfiguration(const std::vector<std::string>& lines, ConfigurationValues& values,
                        std::string_view startFolder = {});

// A directory line: one ending in a backslash or slash stays as written
// (trailing blanks aside); any other is trimmed and given a backslash.
// The case is kept: Linux paths are case-sensitive.
std::string DirectoryLine(std::string_view line);
