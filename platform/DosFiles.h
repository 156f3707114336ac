#pragma once
// File services in the shape the door expects of DOS, on Linux: names with
// either separator, matched case-insensitively where the exact name is
// missing; failures raised as RuntimeError with the door's error numbers;
// "shared" files guarded against other copies of the door by short advisory
// locks (open-file-description locks, so they also conflict within a process).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/RuntimeError.h"

// Maps an errno value onto the door's error numbers (ENOENT 53, EACCES 70, ...).
int DosErrorFromErrno(int err);
// As above, but ENOENT is 76 when a directory on the way is missing.
int DosErrorForPath(int err, const std::string& linuxPath);
// The error's note names the file and what was being done with it
// ("opening /srv/varn/PLAYER.DAT to read and write: Permission denied ..."),
// for the line the door logs before the error's own.
[[noreturn]] void ThrowDosError(int err, const std::string& linuxPath, const std::string& doing = {});

// Turns a DOS-style path into a Linux one: '\' becomes '/', and each part
// that does not exist as written is looked up case-insensitively.
std::string ResolvePath(std::string_view dosPath);

// Attributes query: true for any existing file or directory.
bool DosFileExists(std::string_view dosPath);
// True only when the look says nothing is there; a look that failed
// otherwise (EIO, EACCES) says nothing about the file.
bool DosFileAbsent(std::string_view dosPath);

void DosDelete(std::string_view dosPath);
// Atomic replace of `to` by `from` (same directory).
void DosRename(std::string_view from, std::string_view to);
void DosChangeDirectory(std::string_view dosPath);
// The current directory as an absolute Linux path; empty when it cannot be
// told (removed since, or too long).
std::string DosCurrentDirectory();

enum class OpenMode { Random, Input, Output, Append };

class DosFile {
 public:
  DosFile() = default;
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile();

  // Random: read/write, created when missing. Input: read only, must exist.
  // Output: created or emptied. Append: created when missing, writes at end.
  // Only a regular file is opened, and never through a symbolic link in the
  // name's last part (links to folders on the way are followed): anything
  // else is error 75 with a note that says what lies there.
  static DosFile Open(std::string_view dosPath, OpenMode mode);
  // A file for writing that did not exist before: dosPath + "." + the
  // process id (and a count if a killed process left that one behind). Never
  // an existing file or a link planted under that name.
  static DosFile CreateUnique(std::string_view dosPath);
  // Removes the files CreateUnique made under dosPath for processes that
  // have ended (a killed one leaves its file); a running process's file, and
  // every other name, stays. Returns how many it removed; never throws.
  static int RemoveUniqueLeftovers(std::string_view dosPath);
  // The mode, and the owner and group as far as this process may set them,
  // of the regular file at dosPath.
  void TakeModeAndOwnerOf(std::string_view dosPath);

  bool IsOpen() const { return fd_ >= 0; }
  // True while dosPath names this open file: not renamed or replaced since.
  bool StillAt(std::string_view dosPath) const;
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }

  // Text lines: CR LF, CR alone or LF alone end a line. Past the end of the
  // file: RuntimeError 62. A line longer than MaxLineLength, or more than
  // LimitReading's bytes taken from the file, is a corrupt file: error 62
  // too, with a note; so a read ends in bounded time whatever the file holds.
  static constexpr size_t MaxLineLength = 4096;
  std::string ReadLine();
  bool AtEnd();
  void LimitReading(int64_t maxBytes) { readLimit_ = maxBytes; }
  [[noreturn]] void ThrowCorrupt(const std::string& what) const;

  // Writes all bytes (one write call where the system allows).
  void Write(std::string_view bytes);
  void WriteAt(int64_t offset, std::string_view bytes);
  // A record write that never leaves half a record: when it is cut short
  // (a full disk, a size limit) the overwritten bytes are put back and a file
  // it made longer is cut to its old length; then the error goes on.
  void WriteWholeAt(int64_t offset, std::string_view bytes);
  // Reads up to `length` bytes at offset; returns what was there.
  std::string ReadAt(int64_t offset, size_t length);
  int64_t Length();
  void Sync();

  // Advisory lock of a byte range (length 0: to the end of the file). A lock
  // held by another holder is waited for up to boundMs, then RuntimeError 70.
  void Lock(int64_t offset, int64_t length, bool exclusive, int boundMs = 500);
  // The same without waiting: false when another holder has it.
  bool TryLock(int64_t offset, int64_t length, bool exclusive);
  void Unlock(int64_t offset, int64_t length);

  void Close();

 private:
  // Who holds a range this file could not lock, in words for the log.
  std::string Holder(int64_t offset, int64_t length, bool exclusive) const;
  int fd_ = -1;
  std::string path_;
  std::string readBuffer_;
  size_t readPos_ = 0;
  bool eof_ = false;
  int64_t readLimit_ = -1;  // -1: no limit
  int64_t bytesRead_ = 0;
  bool FillBuffer();
};
