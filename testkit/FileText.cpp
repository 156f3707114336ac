/*
 * Moves whole files and descriptors to and from strings, byte for byte, and turns text into lines
 * and back.
 */
#include "FileText.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testkit {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  // A read broken off by a signal is tried again; any other error ends the loop as end of file
  // does, keeping what came.
  while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> TemporaryDropFiles(const std::string& dir, int node) {
  // The final dot keeps node 1 from matching the names of node 10.
  std::string prefix = "INFO$$$$." + std::to_string(node) + ".";
  std::vector<std::string> names;
  std::error_code ec;
  // With ec, a folder that cannot be opened gives no names instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

std::string JoinLines(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  // Only an unfinished last line is added: "a\r\nb" gives a and b, "a\r\n" just a.
  if (at < text.size()) lines.push_back(text.substr(at));
  return lines;
}

}  // namespace testkit
