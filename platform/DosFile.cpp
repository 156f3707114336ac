// An open file in the four modes of the door's file statements.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/DosFiles.h"

namespace {

constexpr size_t kReadChunk = 8192;

int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::Random: return O_RDWR | O_CREAT;
    case OpenMode::Input: return O_RDONLY;
    case OpenMode::Output: return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::Append: return O_WRONLY | O_CREAT | O_APPEND;
  }
  return O_RDONLY;
}

// Only regular files and devices are files to the door; a directory or a
// FIFO in the place of a data file is an access error, never a hang.
int CheckKind(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) return EINVAL;
  return 0;
}

}  // namespace

DosFile::DosFile(DosFile&& other) noexcept { *this = std::move(other); }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    readBuffer_ = std::move(other.readBuffer_);
    readPos_ = std::exchange(other.readPos_, 0);
    eof_ = std::exchange(other.eof_, false);
  }
  return *this;
}

DosFile::~DosFile() {
  if (fd_ >= 0) ::close(fd_);
}

DosFile DosFile::Open(std::string_view dosPath, OpenMode mode) {
  DosFile file;
  file.path_ = ResolvePath(dosPath);
  if (file.path_.empty()) throw RuntimeError(ErrorNumber::BadFileName);
  // O_NONBLOCK so that a FIFO cannot stall the open; cleared right after.
  int fd = ::open(file.path_.c_str(), OpenFlags(mode) | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) ThrowDosError(errno, file.path_);
  file.fd_ = fd;
  if (int err = CheckKind(fd)) ThrowDosError(err, file.path_);
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

bool DosFile::FillBuffer() {
  if (eof_ || fd_ < 0) return false;
  if (readPos_ > 0) {
    readBuffer_.erase(0, readPos_);
    readPos_ = 0;
  }
  char chunk[kReadChunk];
  ssize_t n;
  do n = ::read(fd_, chunk, sizeof chunk);
  while (n < 0 && errno == EINTR);
  if (n < 0) ThrowDosError(errno, path_);
  if (n == 0) {
    eof_ = true;
    return false;
  }
  readBuffer_.append(chunk, static_cast<size_t>(n));
  return true;
}

bool DosFile::AtEnd() {
  if (fd_ < 0) throw RuntimeError(ErrorNumber::BadFileNameOrNumber);
  return readPos_ >= readBuffer_.size() && !FillBuffer();
}

std::string DosFile::ReadLine() {
  if (AtEnd()) throw RuntimeError(ErrorNumber::InputPastEnd, "run-time error 62 (" + path_ + ")");
  std::string line;
  while (true) {
    if (readPos_ >= readBuffer_.size() && !FillBuffer()) return line;  // last line without an end
    char c = readBuffer_[readPos_++];
    if (c == '\n') return line;
    if (c == '\r') {
      // CR LF is one line end; a CR alone is one too.
      if (readPos_ < readBuffer_.size() || FillBuffer()) {
        if (readBuffer_[readPos_] == '\n') ++readPos_;
      }
      return line;
    }
    // The rest of an overlong line is dropped, so it counts as one line.
    if (line.size() < MaxLineLength) line += c;
  }
}

void DosFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw RuntimeError(ErrorNumber::BadFileNameOrNumber);
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EBADF) throw RuntimeError(ErrorNumber::BadFileMode);
    if (n < 0) ThrowDosError(errno, path_);
    if (n == 0) throw RuntimeError(ErrorNumber::DiskFull);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void DosFile::WriteAt(int64_t offset, std::string_view bytes) {
  if (fd_ < 0) throw RuntimeError(ErrorNumber::BadFileNameOrNumber);
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EBADF) throw RuntimeError(ErrorNumber::BadFileMode);
    if (n < 0) ThrowDosError(errno, path_);
    if (n == 0) throw RuntimeError(ErrorNumber::DiskFull);
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += n;
  }
}

void DosFile::WriteWholeAt(int64_t offset, std::string_view bytes) {
  int64_t length = Length();
  std::string old = ReadAt(offset, bytes.size());
  try {
    WriteAt(offset, bytes);
  } catch (const RuntimeError&) {
    try {
      WriteAt(offset, old);
    } catch (const RuntimeError&) {
    }
    // Cutting back can only fail where nothing was added.
    if (Length() > length && ::ftruncate(fd_, length) != 0) {
    }
    throw;
  }
}

std::string DosFile::ReadAt(int64_t offset, size_t length) {
  if (fd_ < 0) throw RuntimeError(ErrorNumber::BadFileNameOrNumber);
  std::string bytes(length, '\0');
  size_t got = 0;
  while (got < length) {
    ssize_t n = ::pread(fd_, bytes.data() + got, length - got, offset + static_cast<int64_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EBADF) throw RuntimeError(ErrorNumber::BadFileMode);
    if (n < 0) ThrowDosError(errno, path_);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

int64_t DosFile::Length() {
  if (fd_ < 0) throw RuntimeError(ErrorNumber::BadFileNameOrNumber);
  struct stat st;
  if (fstat(fd_, &st) != 0) ThrowDosError(errno, path_);
  return st.st_size;
}

void DosFile::Sync() {
  if (fd_ < 0) throw RuntimeError(ErrorNumber::BadFileNameOrNumber);
  // Devices cannot be synced (EINVAL); there is nothing to lose on them.
  if (fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) ThrowDosError(errno, path_);
}

void DosFile::Close() {
  if (fd_ < 0) return;
  int fd = std::exchange(fd_, -1);
  readBuffer_.clear();
  readPos_ = 0;
  eof_ = false;
  // A late write error (NFS, quota) shows only here; EINTR still closed it.
  if (::close(fd) != 0 && errno != EINTR) ThrowDosError(errno, path_);
}
