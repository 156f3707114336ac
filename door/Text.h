#pragma once
// Small text helpers of the framework: letter case, blanks, the lines of a
// text file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DosFile;
struct RuntimeError;

// Letters a to z become A to Z; nothing else changes, whatever the locale.
constexpr char UpperCaseLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string UpperCase(std::string_view text);
// Removes blanks on both sides.
std::string TrimBlanks(std::string_view text);
// Line n (from 1) of lines read from a file; RuntimeError 62 (input past
// end) when the file had fewer, as reading that line would have found.
const std::string& LineAt(const std::vector<std::string>& lines, size_t n);
// Up to `count` lines from the file's current position; fewer at its end.
// A file longer than maxBytes is corrupt (error 62 with a note), found from
// its size before anything is read and again while reading, so that
// neither a huge sparse file nor one that lies about its size is read long.
std::vector<std::string> ReadTextLines(DosFile& file, size_t count, int64_t maxBytes);

// A parser's error on the lines of `file`, with a note for the log line
// before the error's own: which file, and what was wrong with it (`found`
// lines where `needed` are read, a number too large for its field).
RuntimeError WithFileNote(const RuntimeError& error, const std::string& file, size_t found, size_t needed);
