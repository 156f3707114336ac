#pragma once
// Whole files and their CR LF lines, for arranging and checking what a test
// leaves on disk.
#include <string>
#include <vector>

namespace testkit {

std::string ReadFile(const std::string& path);  // empty when there is none
// All a descriptor gives until its end (a pipe whose writers are closed).
std::string ReadToEnd(int fd);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Each line followed by `end`.
std::string JoinLines(const std::vector<std::string>& lines, const std::string& end = "\r\n");
// Lines ended by CR LF; a last line without one counts too.
std::vector<std::string> SplitCrLf(const std::string& text);
// The temporary drop files ("INFO$$$$.<node>.<pid>") a rewrite left in dir.
std::vector<std::string> TemporaryDropFiles(const std::string& dir, int node = 1);

}  // namespace testkit
