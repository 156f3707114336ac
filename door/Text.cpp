/*
 * Trims and upper-cases text, and reads small text files into lines. ReadTextLines returns fewer
 * lines than asked for when the file ends early; LineAt then raises the error for a missing line,
 * and WithFileNote adds the file and the line counts to it.
 */
#include "door/Text.h"

#include "platform/DosFiles.h"
#include "platform/RuntimeError.h"

std::string UpperCase(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = UpperCaseLetter(c);
  return s;
}

std::string TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> ReadTextLines(DosFile& file, size_t count, int64_t maxBytes) {
  if (file.Length() > maxBytes) file.ThrowCorrupt("larger than " + std::to_string(maxBytes) + " bytes");
  file.LimitReading(maxBytes);
  std::vector<std::string> lines;
  while (lines.size() < count && !file.AtEnd()) lines.push_back(file.ReadLine());
  return lines;
}

// Counts from 1: with three lines, n = 3 gives the last one and n = 4 raises the error.
const std::string& LineAt(const std::vector<std::string>& lines, size_t n) {
  if (lines.size() < n) throw RuntimeError(ErrorNumber::InputPastEnd);
  return lines[n - 1];
}

RuntimeError WithFileNote(const RuntimeError& error, const std::string& file, size_t found, size_t needed) {
  // A note already there is kept, as it was made nearer to the failure.
  if (!error.Note.empty()) return error;
  // One line found where five are needed gives "1 line, the door reads 5".
  std::string what = error.Number == ErrorNumber::InputPastEnd
                         ? std::to_string(found) + (found == 1 ? " line" : " lines") + ", the door reads " +
                               std::to_string(needed)
                     : error.Number == ErrorNumber::Overflow ? "a number too large for its field"
                                                             : "error #" + std::to_string(error.Number);
  return RuntimeError(error.Number, error.what(), "reading " + ResolvePath(file) + ": " + what);
}
