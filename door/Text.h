#pragma once
// Small text helpers of the framework: letter case, blanks, the lines of a
// text file.
#include <string>
#include <string_view>
#include <vector>

class DosFile;

// Letters a to z become A to Z; nothing else changes.
std::string UpperCase(std::string_view text);
// Removes blanks on both sides.
std::string TrimBlanks(std::string_view text);
// Up to `count` lines from the file's current position; fewer at its end.
std::vector<std::string> ReadTextLines(DosFile& file, size_t count);
