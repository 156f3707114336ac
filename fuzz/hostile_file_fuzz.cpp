// The file layer fed what a hostile or broken folder holds: any bytes
// (overlong lines, NUL, CR alone), then a hole that makes the file huge and
// sparse. Read as the drop file's lines, the lines are exactly what a plain
// reading of the bytes gives, or the file is corrupt (62 with a note) once
// it is over the limit or a line over 4096 bytes; read as the register's
// count, the register always gives a record or a reason, never a crash, and
// gives a new caller the stored caller's record only when it is full.
//
// Input: byte 0 chooses the reader, bytes 1 to 4 the hole (little-endian;
// the top bit makes it gigabytes), the rest is the file's content.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "door/DropFileFormat.h"
#include "door/PlayerRecord.h"
#include "shop/VisitRegister.h"

namespace {

constexpr size_t kLines = DropFileLines;
constexpr int64_t kLimit = DropFileMaxBytes;

// Content, then a hole of `hole` bytes that read as NUL.
void WriteWithHole(const std::string& path, std::string_view content, int64_t hole) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Require(fd >= 0, "scratch file");
  Require(write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()), "write");
  Require(ftruncate(fd, static_cast<off_t>(content.size()) + hole) == 0, "ftruncate");
  close(fd);
}

// The lines a plain reading gives, or false where the door must call the
// file corrupt (a line over the longest).
bool PlainLines(std::string_view data, std::vector<std::string>& lines) {
  size_t pos = 0;
  while (lines.size() < kLines && pos < data.size()) {
    std::string line;
    while (pos < data.size()) {
      char c = data[pos++];
      if (c == '\n') break;
      if (c == '\r') {
        if (pos < data.size() && data[pos] == '\n') ++pos;
        break;
      }
      if (line.size() == DosFile::MaxLineLength) return false;
      line += c;
    }
    lines.push_back(std::move(line));
  }
  return true;
}

void ReadAsLines(const std::string& path, std::string_view content, int64_t hole) {
  WriteWithHole(path, content, hole);
  int64_t size = static_cast<int64_t>(content.size()) + hole;
  std::vector<std::string> expected;
  bool plain = size <= kLimit && PlainLines(std::string(content) + std::string(static_cast<size_t>(hole), '\0'), expected);
  try {
    DosFile in = DosFile::Open(path, OpenMode::Input);
    std::vector<std::string> lines = ReadTextLines(in, kLines, kLimit);
    Require(plain, "a file over the limit or with an overlong line was read");
    Require(lines == expected, "the lines are those of a plain reading");
  } catch (const RuntimeError& e) {
    Require(e.Number == ErrorNumber::InputPastEnd, "only 62 from reading lines");
    Require(!plain, "a readable file was called corrupt");
    Require(!e.Note.empty(), "a corrupt file has a note for the log");
  }
}

void ReadAsCount(const std::string& dir, std::string_view content, int64_t hole) {
  WriteWithHole(dir + "/PAWN.AMT", content, hole);
  std::string stored = PadText("Stored Caller", VisitNameWidth) + "010199";
  WriteWithHole(dir + "/PAWN.DAT", stored, 0);
  try {
    VisitLookup found = FindOrAddVisitor(dir, "New Caller", "020299", 0);
    // Only a full register (a count of 32767 or more) takes over a record.
    Require(found.RecordNumber != 1 || found.VisitCount == MaxVisitCount,
            "a new caller took the stored caller's record");
    Require(found.RecordNumber >= 0 && found.VisitCount >= 0, "numbers in range");
  } catch (const RuntimeError& e) {
    // Only a count file that is no plain file could be refused; it is one.
    Require(false, e.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir = [] {
    char name[] = "/tmp/pawnshop-fuzz-XXXXXX";
    Require(mkdtemp(name) != nullptr, "scratch folder");
    return std::string(name);
  }();
  if (size < 5) return 0;
  uint32_t raw;
  std::memcpy(&raw, data + 1, 4);
  // Up to 64 KiB and a little more as bytes, or up to 16 GiB as a sparse hole.
  int64_t hole = (raw & 0x80000000u) ? int64_t{raw & 0xF} << 30 : int64_t{raw & 0x1FFFF};
  std::string_view content(reinterpret_cast<const char*>(data + 5), size - 5);
  if (data[0] & 1) ReadAsCount(dir, content, hole);
  else ReadAsLines(dir + "/INFO.1", content, hole);
  return 0;
}
