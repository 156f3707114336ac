// An open file in the four modes of the door's file statements.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>

#include "platform/DosFiles.h"
#include "platform/FileCalls.h"
#include "platform/ProcessEnded.h"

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

const char* Purpose(OpenMode mode) {
  switch (mode) {
    case OpenMode::Random: return " to read and write";
    case OpenMode::Input: return " to read";
    case OpenMode::Output: return " to write";
    case OpenMode::Append: return " to append to";
  }
  return "";
}

const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

// Only a regular file is a file to the door: a link, a folder, a FIFO or a
// device in the place of a data file is an access error, never followed,
// never a hang, never an endless read.
[[noreturn]] void ThrowNotAFile(const std::string& path, mode_t mode) {
  throw RuntimeError(ErrorNumber::PathFileAccessError, "run-time error 75 (" + path + ")",
                     path + " is " + KindOf(mode) + ", not a plain file");
}

}  // namespace

DosFile::DosFile(DosFile&& other) noexcept { *this = std::move(other); }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) CurrentFileCalls().Close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    readBuffer_ = std::move(other.readBuffer_);
    readPos_ = std::exchange(other.readPos_, 0);
    eof_ = std::exchange(other.eof_, false);
    readLimit_ = std::exchange(other.readLimit_, -1);
    bytesRead_ = std::exchange(other.bytesRead_, 0);
  }
  return *this;
}

DosFile::~DosFile() {
  if (fd_ >= 0) CurrentFileCalls().Close(fd_);
}

DosFile DosFile::Open(std::string_view dosPath, OpenMode mode) {
  DosFile file;
  file.path_ = ResolvePath(dosPath);
  if (file.path_.empty()) throw RuntimeError(ErrorNumber::BadFileName);
  // O_NONBLOCK so that a FIFO cannot stall the open; cleared right after.
  int fd = CurrentFileCalls().Open(file.path_.c_str(), OpenFlags(mode) | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd < 0) {
    int err = errno;
    // ELOOP: a link in the last part; ENXIO: a FIFO or socket nobody serves.
    struct stat st;
    if ((err == ELOOP || err == ENXIO || err == EISDIR) && CurrentFileCalls().StatPath(file.path_.c_str(), &st, false) == 0 &&
        !S_ISREG(st.st_mode))
      ThrowNotAFile(file.path_, st.st_mode);
    ThrowDosError(err, file.path_, "opening " + file.path_ + Purpose(mode));
  }
  file.fd_ = fd;
  struct stat st;
  if (CurrentFileCalls().StatOpen(fd, &st) != 0) ThrowDosError(errno, file.path_, "looking at " + file.path_);
  if (!S_ISREG(st.st_mode)) ThrowNotAFile(file.path_, st.st_mode);
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

DosFile DosFile::CreateUnique(std::string_view dosPath) {
  std::string base = ResolvePath(dosPath);
  if (base.empty()) throw RuntimeError(ErrorNumber::BadFileName);
  base += "." + std::to_string(getpid());
  DosFile file;
  for (int k = 0;; ++k) {
    std::string path = k == 0 ? base : base + "-" + std::to_string(k);
    int fd = CurrentFileCalls().Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      file.fd_ = fd;
      file.path_ = path;
      return file;
    }
    if (errno != EEXIST || k >= 99) ThrowDosError(errno, path, "making " + path);
  }
}

namespace {

// The process id in a name CreateUnique made from `base`: base.<pid> or
// base.<pid>-<count>; 0 for any other name.
pid_t MakerOf(std::string_view name, std::string_view base) {
  if (name.size() <= base.size() + 1 || !name.starts_with(base) || name[base.size()] != '.') return 0;
  std::string_view rest = name.substr(base.size() + 1);
  auto digitsOnly = [](std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  size_t dash = rest.find('-');
  if (!digitsOnly(rest.substr(0, dash)) || (dash != std::string_view::npos && !digitsOnly(rest.substr(dash + 1))))
    return 0;
  pid_t pid = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + std::min(dash, rest.size()), pid);
  return error == std::errc() && pid > 0 ? pid : 0;
}

}  // namespace

int DosFile::RemoveUniqueLeftovers(std::string_view dosPath) {
  std::string path = ResolvePath(dosPath);
  size_t slash = path.rfind('/');
  if (path.empty() || slash == std::string::npos) return 0;
  std::string folder = slash == 0 ? "/" : path.substr(0, slash), base = path.substr(slash + 1);
  DIR* dir = CurrentFileCalls().OpenFolder(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (dirent* entry = CurrentFileCalls().ReadFolder(dir)) {
    pid_t maker = MakerOf(entry->d_name, base);
    if (maker == 0 || maker == getpid() || !ProcessHasEnded(maker)) continue;
    struct stat st;
    // Only the regular files it makes; unlinkat never follows a link.
    if (CurrentFileCalls().StatInFolder(dirfd(dir), entry->d_name, &st) == 0 && S_ISREG(st.st_mode) &&
        CurrentFileCalls().UnlinkInFolder(dirfd(dir), entry->d_name) == 0)
      ++removed;
  }
  CurrentFileCalls().CloseFolder(dir);
  return removed;
}

void DosFile::TakeModeAndOwnerOf(std::string_view dosPath) {
  if (fd_ < 0) throw RuntimeError(ErrorNumber::BadFileNameOrNumber);
  std::string path = ResolvePath(dosPath);
  struct stat st;
  if (CurrentFileCalls().StatPath(path.c_str(), &st, false) != 0) ThrowDosError(errno, path, "looking at " + path);
  if (!S_ISREG(st.st_mode)) ThrowNotAFile(path, st.st_mode);
  // Owner and group first: a change of owner may clear set-id bits. Only
  // root may give a file away; a member of the group may still set that.
  if (CurrentFileCalls().ChangeOwner(fd_, st.st_uid, st.st_gid) != 0 &&
      CurrentFileCalls().ChangeOwner(fd_, static_cast<uid_t>(-1), st.st_gid) != 0) {
  }
  if (CurrentFileCalls().ChangeMode(fd_, st.st_mode & 07777) != 0) ThrowDosError(errno, path_, "giving " + path_ + " the mode of " + path);
}

void DosFile::ThrowCorrupt(const std::string& what) const {
  throw RuntimeError(ErrorNumber::InputPastEnd, "run-time error 62 (" + path_ + ")", path_ + ": " + what);
}

bool DosFile::FillBuffer() {
  if (eof_ || fd_ < 0) return false;
  if (readPos_ > 0) {
    readBuffer_.erase(0, readPos_);
    readPos_ = 0;
  }
  char chunk[kReadChunk];
  size_t want = sizeof chunk;
  // One byte past the limit is enough to know the file is too long.
  if (readLimit_ >= 0) want = static_cast<size_t>(std::min<int64_t>(want, readLimit_ - bytesRead_ + 1));
  ssize_t n;
  do n = CurrentFileCalls().Read(fd_, chunk, want);
  while (n < 0 && errno == EINTR);
  if (n < 0) ThrowDosError(errno, path_, "reading " + path_);
  if (n == 0) {
    eof_ = true;
    return false;
  }
  bytesRead_ += n;
  if (readLimit_ >= 0 && bytesRead_ > readLimit_)
    ThrowCorrupt("more than " + std::to_string(readLimit_) + " bytes");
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
    if (line.size() == MaxLineLength)
      ThrowCorrupt("a line longer than " + std::to_string(MaxLineLength) + " bytes");
    line += c;
  }
}

void DosFile::Write(std::string_view bytes) {
  if (fd_ < 0) throw RuntimeError(ErrorNumber::BadFileNameOrNumber);
  while (!bytes.empty()) {
    ssize_t n = CurrentFileCalls().Write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EBADF) throw RuntimeError(ErrorNumber::BadFileMode);
    if (n < 0) ThrowDosError(errno, path_, "writing " + path_);
    if (n == 0) ThrowDosError(ENOSPC, path_, "writing " + path_);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void DosFile::WriteAt(int64_t offset, std::string_view bytes) {
  if (fd_ < 0) throw RuntimeError(ErrorNumber::BadFileNameOrNumber);
  while (!bytes.empty()) {
    ssize_t n = CurrentFileCalls().WriteAt(fd_, bytes.data(), bytes.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EBADF) throw RuntimeError(ErrorNumber::BadFileMode);
    if (n < 0) ThrowDosError(errno, path_, "writing " + path_);
    if (n == 0) ThrowDosError(ENOSPC, path_, "writing " + path_);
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
    if (Length() > length && CurrentFileCalls().Truncate(fd_, length) != 0) {
    }
    throw;
  }
}

std::string DosFile::ReadAt(int64_t offset, size_t length) {
  if (fd_ < 0) throw RuntimeError(ErrorNumber::BadFileNameOrNumber);
  std::string bytes(length, '\0');
  size_t got = 0;
  while (got < length) {
    ssize_t n = CurrentFileCalls().ReadAt(fd_, bytes.data() + got, length - got, offset + static_cast<int64_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EBADF) throw RuntimeError(ErrorNumber::BadFileMode);
    if (n < 0) ThrowDosError(errno, path_, "reading " + path_);
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

int64_t DosFile::Length() {
  if (fd_ < 0) throw RuntimeError(ErrorNumber::BadFileNameOrNumber);
  struct stat st;
  if (CurrentFileCalls().StatOpen(fd_, &st) != 0) ThrowDosError(errno, path_, "looking at " + path_);
  return st.st_size;
}

void DosFile::Sync() {
  if (fd_ < 0) throw RuntimeError(ErrorNumber::BadFileNameOrNumber);
  // Devices cannot be synced (EINVAL); there is nothing to lose on them.
  if (CurrentFileCalls().Sync(fd_) != 0 && errno != EINVAL && errno != EROFS) ThrowDosError(errno, path_, "flushing " + path_ + " to the disk");
}

bool DosFile::StillAt(std::string_view dosPath) const {
  struct stat open {}, named {};
  if (fd_ < 0 || CurrentFileCalls().StatOpen(fd_, &open) != 0 ||
      CurrentFileCalls().StatPath(ResolvePath(dosPath).c_str(), &named, true) != 0)
    return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void DosFile::Close() {
  if (fd_ < 0) return;
  int fd = std::exchange(fd_, -1);
  readBuffer_.clear();
  readPos_ = 0;
  eof_ = false;
  readLimit_ = -1;
  bytesRead_ = 0;
  // A late write error (NFS, quota) shows only here; EINTR still closed it.
  if (CurrentFileCalls().Close(fd) != 0 && errno != EINTR) ThrowDosError(errno, path_, "closing " + path_);
}
