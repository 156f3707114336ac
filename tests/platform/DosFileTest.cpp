/*
 * Exercises file services with DOS naming and error numbers against real files in a temporary
 * folder. Most tests write a file through `dir`, open it through DosFile under the same or another
 * letter case, then compare lines, bytes or the number and note of the RuntimeError thrown.
 * ErrorOf turns a throw into a plain number, and ReadAllLines drives the AtEnd and ReadLine loop,
 * so a test can state its expected outcome in one line. The lock tests build on the same fixture
 * with two separate opens of one file, which must behave as rivals although one process owns both.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "ReadyChild.h"
#include "TempDir.h"
#include "platform/DosFiles.h"

namespace fs = std::filesystem;

namespace {

// Yields the Number of a RuntimeError, or 0 when the step ran through, so comparing with 0 asserts
// success. Another exception type is not caught here and fails the test by itself.
int ErrorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const RuntimeError& e) {
    return e.Number;
  }
  return 0;
}

// An error from ReadLine passes through to the caller and the lines gathered so far are lost; the
// corrupt-file test relies on that throw.
std::vector<std::string> ReadAllLines(DosFile& file) {
  std::vector<std::string> lines;
  while (!file.AtEnd()) lines.push_back(file.ReadLine());
  return lines;
}

}  // namespace

TEST(DosErrorTest, MapsSystemFailuresOntoTheDoorsNumbers) {
  // Several causes share one number: EACCES, EPERM, EROFS and EAGAIN all become 70, so a caller
  // that needs the exact cause cannot recover it from the number.
  const std::pair<int, int> table[] = {
      {ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 70}, {EPERM, 70}, {EROFS, 70},
      {EAGAIN, 70}, {EMFILE, 67}, {ENFILE, 67}, {ENOSPC, 61}, {EDQUOT, 61},
      {EIO, 57},    {ENAMETOOLONG, 64}, {EINVAL, 64}, {EISDIR, 75}, {EXDEV, 74},
      {EEXIST, 58}, {ENXIO, 68}, {ENOTEMPTY, 75}, {EOVERFLOW, 57},
  };
  for (auto [err, number] : table) EXPECT_EQ(DosErrorFromErrno(err), number) << "errno " << err;
}

class DosFileTest : public testing::Test {
 protected:
  TempDir dir;
};

// The system reports ENOENT both for a missing file and for a missing folder on the way, and the
// errno table gives 53 for it. Getting 76 for "nodir/none.dat" therefore takes a look at the
// folder part as well as the errno.
TEST_F(DosFileTest, FailuresOfRealCallsCarryTheirNumbers) {
  // The folder is made as "Sub" while cases ask for "sub" and "SUB\"; 75 instead of 53 or 76 shows
  // that the lookup ignores case and accepts a trailing backslash.
  fs::create_directory(dir.path / "Sub");
  dir.Write("Sub/file.txt", "x");
  struct Case { const char* what; std::function<void()> step; int number; };
  const Case cases[] = {
      {"missing file", [&] { DosFile::Open(dir / "none.dat", OpenMode::Input); }, 53},
      {"missing directory", [&] { DosFile::Open(dir / "nodir/none.dat", OpenMode::Input); }, 76},
      {"missing directory, creating", [&] { DosFile::Open(dir / "nodir/x", OpenMode::Output); }, 76},
      {"file used as directory", [&] { DosFile::Open(dir / "Sub/file.txt/x", OpenMode::Random); }, 76},
      {"directory read as a file", [&] { DosFile::Open(dir / "sub", OpenMode::Input); }, 75},
      {"directory written as a file", [&] { DosFile::Open(dir / "Sub", OpenMode::Output); }, 75},
      {"directory opened for records", [&] { DosFile::Open(dir / "SUB\\", OpenMode::Random); }, 75},
      {"delete missing", [&] { DosDelete(dir / "none.dat"); }, 53},
      {"rename missing", [&] { DosRename(dir / "none.dat", dir / "other.dat"); }, 53},
      {"rename into missing directory", [&] { DosRename(dir / "sub/FILE.TXT", dir / "nodir/x"); }, 76},
      {"write to a read-only open", [&] { DosFile::Open(dir / "Sub/file.txt", OpenMode::Input).Write("y"); }, 54},
  };
  // The steps capture `dir` by reference and run only here, in table order, on the one folder set
  // up above.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.step), c.number) << c.what;
}

TEST_F(DosFileTest, LinesEndInCrLfCrOrLfAndThenInputIsPastEnd) {
  // The stretch "six\r\r\nlast" holds two line ends: the lone CR closes "six", then CR LF closes
  // an empty line. "last" has no line end and still counts as a line.
  dir.Write("lines.txt", "one\r\ntwo\rthree\nfour\n\nsix\r\r\nlast");
  DosFile file = DosFile::Open(dir / "LINES.TXT", OpenMode::Input);
  EXPECT_EQ(ReadAllLines(file),
            (std::vector<std::string>{"one", "two", "three", "four", "", "six", "", "last"}));
  EXPECT_EQ(ErrorOf([&] { file.ReadLine(); }), ErrorNumber::InputPastEnd);
}

TEST_F(DosFileTest, EmptyFileIsPastEndAtOnce) {
  dir.Write("empty.txt", "");
  DosFile file = DosFile::Open(dir / "empty.txt", OpenMode::Input);
  // AtEnd must be true before the first read; otherwise ReadAllLines would call ReadLine on an
  // empty file and throw.
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(ErrorOf([&] { file.ReadLine(); }), ErrorNumber::InputPastEnd);
}

TEST_F(DosFileTest, CrLfSplitAcrossReadsIsOneLineEnd) {
  // Place the pair on every offset around the reader's chunk size, after
  // short lines that fill the chunk.
  for (size_t before : {8190u, 8191u, 8192u, 16383u}) {
    // A newline goes in at each index ending in 99, which keeps lines far below the 4096 limit;
    // one line of 8190 bytes would be refused as corrupt. The CR then lands at offset `before`:
    // with 8191 it is the last byte of the first 8192, and its LF is the first byte after them.
    std::string text;
    while (text.size() < before) text += text.size() % 100 == 99 ? '\n' : 'a';
    // Overwriting the last byte gives the line before the CR a known ending. It has to happen
    // before the count below, in case it replaces a newline.
    text.back() = 'z';
    size_t lineEnds = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    dir.Write("split.txt", text + "\r\nb\r\n");
    DosFile file = DosFile::Open(dir / "split.txt", OpenMode::Input);
    std::vector<std::string> lines = ReadAllLines(file);
    // The two extra lines are the one ending in 'z' and "b". For 8190 there are 81 newlines, so 83
    // lines; an LF taken as a line end of its own would add an empty line and make 84.
    ASSERT_EQ(lines.size(), lineEnds + 2) << before;
    EXPECT_EQ(lines[lines.size() - 2].back(), 'z');
    EXPECT_EQ(lines.back(), "b");
  }
}

TEST_F(DosFileTest, OverlongLineOrTooManyBytesIsACorruptFile) {
  // A limit of -1 means LimitReading is not called, so the first two cases meet the line length
  // bound alone. The third has only empty lines and can fail on the byte total alone: 300 bytes
  // against 200.
  struct Case { const char* what; std::string bytes; int64_t limit; const char* note; };
  const Case cases[] = {
      {"a line one byte too long", std::string(DosFile::MaxLineLength + 1, 'x') + "\n", -1, "a line longer than 4096"},
      {"NUL bytes without a line end", std::string(DosFile::MaxLineLength * 3, '\0'), -1, "a line longer than 4096"},
      {"short lines past the limit", std::string(300, '\n'), 200, "more than 200 bytes"},
  };
  for (const Case& c : cases) {
    dir.Write("bad.txt", c.bytes);
    DosFile file = DosFile::Open(dir / "bad.txt", OpenMode::Input);
    if (c.limit >= 0) file.LimitReading(c.limit);
    try {
      ReadAllLines(file);
      // Reached only when nothing was thrown; without it, a corrupt file read to its end would
      // pass unnoticed.
      ADD_FAILURE() << c.what << ": read whole";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number, ErrorNumber::InputPastEnd) << c.what;
      EXPECT_NE(e.Note.find(c.note), std::string::npos) << c.what << ": " << e.Note;
      EXPECT_NE(e.Note.find("bad.txt"), std::string::npos) << c.what << ": " << e.Note;
    }
  }
  // Exactly the longest line, and exactly the limit, are still a file.
  dir.Write("edge.txt", std::string(DosFile::MaxLineLength, 'x') + "\n");
  DosFile edge = DosFile::Open(dir / "edge.txt", OpenMode::Input);
  // The line is 4096 bytes and its LF makes 4097, exactly the limit set here, so both bounds are
  // tested as inclusive.
  edge.LimitReading(DosFile::MaxLineLength + 1);
  EXPECT_EQ(ReadAllLines(edge), std::vector<std::string>{std::string(DosFile::MaxLineLength, 'x')});
}

TEST_F(DosFileTest, AHugeSparseFileIsRefusedAfterItsFirstLine) {
  int fd = ::open((dir / "sparse.txt").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // Holes read back as zero bytes and take no disk space. With no line end in 10 GiB, ReadLine has
  // to stop at its length bound instead of collecting the file in memory. The int64_t keeps the
  // shift from overflowing int.
  ASSERT_EQ(ftruncate(fd, int64_t{10} << 30), 0);  // 10 GiB of holes
  close(fd);
  DosFile file = DosFile::Open(dir / "sparse.txt", OpenMode::Input);
  EXPECT_EQ(ErrorOf([&] { file.ReadLine(); }), ErrorNumber::InputPastEnd);
}

// What is not a plain file is refused at the open, whatever the mode, and
// the file a link points to is never read, emptied or created.
TEST_F(DosFileTest, WhatIsNotAPlainFileIsRefusedAndNotFollowed) {
  dir.Write("target.txt", "keep me");
  fs::create_directory(dir.path / "Sub");
  fs::create_symlink(dir.path / "target.txt", dir.path / "link.txt");
  fs::create_symlink("/dev/zero", dir.path / "zero.txt");
  fs::create_symlink(dir.path / "made-through-link.txt", dir.path / "dangling.txt");
  // Opening a FIFO in the ordinary blocking way for reading or writing alone waits for the other
  // end. Nobody opens it here, so a regression could show up as a hanging test rather than a
  // failed one.
  ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
  struct Case { std::string path; OpenMode mode; const char* kind; };
  // The kind describes the last path component itself: "zero.txt" is reported as a symbolic link
  // although it leads to a device, while "/dev/zero" named directly is a device. "LINK.TXT" checks
  // that a name found by ignoring case gets the same refusal.
  const Case cases[] = {
      {dir / "link.txt", OpenMode::Input, "a symbolic link"},
      {dir / "link.txt", OpenMode::Output, "a symbolic link"},
      {dir / "link.txt", OpenMode::Append, "a symbolic link"},
      {dir / "LINK.TXT", OpenMode::Random, "a symbolic link"},
      {dir / "zero.txt", OpenMode::Input, "a symbolic link"},
      {dir / "dangling.txt", OpenMode::Random, "a symbolic link"},
      {dir / "dangling.txt", OpenMode::Output, "a symbolic link"},
      {dir / "fifo.txt", OpenMode::Input, "a FIFO"},
      {dir / "fifo.txt", OpenMode::Output, "a FIFO"},
      {dir / "fifo.txt", OpenMode::Random, "a FIFO"},
      {"/dev/zero", OpenMode::Input, "a device"},
      {"/dev/null", OpenMode::Append, "a device"},
      {dir / "Sub", OpenMode::Input, "a folder"},
      {dir / "Sub", OpenMode::Output, "a folder"},
  };
  for (const Case& c : cases) {
    try {
      DosFile::Open(c.path, c.mode);
      ADD_FAILURE() << c.path << " opened";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number, ErrorNumber::PathFileAccessError) << c.path;
      EXPECT_NE(e.Note.find(c.kind), std::string::npos) << c.path << ": " << e.Note;
    }
  }
  // The Output case on the link would have emptied this target, and the cases on the dangling link
  // would have created theirs, had the open followed them.
  EXPECT_EQ(dir.Read("target.txt"), "keep me");
  EXPECT_FALSE(fs::exists(dir.path / "made-through-link.txt"));
}

TEST_F(DosFileTest, LinkedFoldersOnTheWayAreFollowed) {
  fs::create_directory(dir.path / "real");
  dir.Write("real/INFO.1", "line\r\n");
  // Only the last component may not be a link. A linked folder before it is passed through, both
  // for finding INFO.1 by another case and for creating NEW.DAT in the real folder.
  fs::create_directory_symlink(dir.path / "real", dir.path / "game");
  DosFile file = DosFile::Open(dir / "game/info.1", OpenMode::Input);
  EXPECT_EQ(file.ReadLine(), "line");
  DosFile made = DosFile::Open(dir / "game/NEW.DAT", OpenMode::Random);
  EXPECT_TRUE(fs::exists(dir.path / "real/NEW.DAT"));
}

TEST_F(DosFileTest, AUniqueFileTakesANameOfItsOwnAndTheModelsMode) {
  dir.Write("victim.txt", "keep me");
  dir.Write("INFO.1", "drop");
  fs::permissions(dir.path / "INFO.1", fs::perms::owner_read | fs::perms::owner_write);
  // Someone planted a link under the name this process would take first.
  std::string first = dir / ("INFO$$$$.1." + std::to_string(getpid()));
  fs::create_symlink(dir.path / "victim.txt", first);
  // With no umask, whatever mode CreateUnique asks for is what the file gets, so the 0600 checked
  // below cannot be the umask's doing.
  mode_t old = umask(0);
  DosFile temp = DosFile::CreateUnique(dir / "INFO$$$$.1");
  umask(old);
  // The planted link occupies the plain process id name, so the next candidate, with "-1" added,
  // is used.
  EXPECT_EQ(temp.Path(), first + "-1");
  temp.TakeModeAndOwnerOf(dir / "INFO.1");
  temp.Write("new");
  temp.Close();
  struct stat st;
  ASSERT_EQ(stat(first.c_str(), &st), 0);
  ASSERT_EQ(stat((first + "-1").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(dir.Read("victim.txt"), "keep me");
  // A group-readable model under a strict umask: the model's mode, not 0600.
  fs::permissions(dir.path / "INFO.1", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // This umask strips group bits at creation, so 0640 can only appear if the mode is set
  // explicitly afterwards.
  old = umask(077);
  DosFile second = DosFile::CreateUnique(dir / "INFO$$$$.1");
  umask(old);
  second.TakeModeAndOwnerOf(dir / "INFO.1");
  ASSERT_EQ(fstat(second.Fd(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  fs::create_directory(dir.path / "Sub");
  // A model that is not a plain file is refused with the same number as opening one.
  EXPECT_EQ(ErrorOf([&] { second.TakeModeAndOwnerOf(dir / "Sub"); }), ErrorNumber::PathFileAccessError);
}

// A process id that no process has any more.
pid_t EndedProcess() {
  pid_t child = fork();
  // _exit skips the exit handlers and buffered output that the child inherited from the test
  // process.
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child remains as a zombie and its id still counts as
  // existing.
  waitpid(child, nullptr, 0);
  return child;
}

// What killed processes left of CreateUnique's files goes; the files of
// processes that run, other nodes' files, and anything that is not such a
// regular file stay.
TEST_F(DosFileTest, LeftoversOfEndedProcessesAreRemoved) {
  const std::string dead = std::to_string(EndedProcess()), alive = std::to_string(getppid());
  const std::string own = std::to_string(getpid());
  const std::vector<std::string> removed = {"INFO$$$$.1." + dead, "INFO$$$$.1." + dead + "-1"};
  // Near misses of the pattern: the ids of this process and its parent, both running; node 10,
  // whose name merely begins like node 1's; node 2; a tail of "x" or a bare "-" after the id; and
  // names with no id at all.
  const std::vector<std::string> kept = {
      "INFO$$$$.1." + own, "INFO$$$$.1." + alive, "INFO$$$$.10." + dead, "INFO$$$$.2." + dead,
      "INFO$$$$.1." + dead + "x", "INFO$$$$.1." + dead + "-", "INFO$$$$.1.", "INFO$$$$.1", "INFO.1"};
  for (const auto& name : removed) dir.Write(name, "left");
  for (const auto& name : kept) dir.Write(name, "mine");
  // Both names fit the pattern and carry an ended id, so only their file type can save them.
  const std::string link = "INFO$$$$.1." + dead + "-2", folder = "INFO$$$$.1." + dead + "-3";
  fs::create_symlink(dir.path / "INFO.1", dir.path / link);
  fs::create_directory(dir.path / folder);

  // The result counts the files removed. A folder that does not exist, tried at the end, gives 0
  // rather than an error.
  EXPECT_EQ(DosFile::RemoveUniqueLeftovers(dir / "INFO$$$$.1"), 2);
  for (const auto& name : removed) EXPECT_FALSE(fs::exists(dir.path / name)) << name;
  for (const auto& name : kept) EXPECT_EQ(dir.Read(name), "mine") << name;
  EXPECT_TRUE(fs::is_symlink(dir.path / link));
  EXPECT_TRUE(fs::is_directory(dir.path / folder));
  EXPECT_EQ(DosFile::RemoveUniqueLeftovers(dir / "missing/INFO$$$$.1"), 0);
}

// Another user's door runs, though it cannot be signalled (EPERM): its file
// stays. Looked at from a child that became another user, for whom this
// test's own process is such a door.
TEST_F(DosFileTest, ALeftoverOfAProcessThatMayNotBeSignalledStays) {
  if (geteuid() != 0) GTEST_SKIP() << "taking another user needs root";
  // Deleting a file needs write permission on its folder, not on the file, so the child's new user
  // can remove root's leftover only with this mode.
  ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
  const std::string running = "INFO$$$$.1." + std::to_string(getpid());
  const std::string ended = "INFO$$$$.1." + std::to_string(EndedProcess());
  dir.Write(running, "mine");
  dir.Write(ended, "left");
  pid_t child = fork();
  if (child == 0) {
    // The group must change first, because after setuid the process no longer has the right to
    // change it. Status 100 sets a failed switch apart from a removal count.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    // The count travels back as the exit status, and _exit keeps the child from running the rest
    // of the test.
    _exit(DosFile::RemoveUniqueLeftovers(dir / "INFO$$$$.1"));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "only the ended process's file goes";
  EXPECT_EQ(dir.Read(running), "mine");
  EXPECT_FALSE(fs::exists(dir.path / ended));
}

TEST_F(DosFileTest, BinaryBytesPassThroughLines) {
  std::string bytes;
  // Leaves 254 byte values, among them NUL and 0x1A, the DOS end-of-file mark, none of which may
  // end or shorten the line.
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
  dir.Write("bin.txt", bytes + "\r\n");
  DosFile file = DosFile::Open(dir / "bin.txt", OpenMode::Input);
  EXPECT_EQ(file.ReadLine(), bytes);
}

TEST_F(DosFileTest, OpenModesCreateTruncateAndAppend) {
  {
    // Each block closes its file by scope before the next open. The three spellings must reach one
    // file, or the reads of "MODE.TXT" would miss the later writes.
    DosFile out = DosFile::Open(dir / "MODE.TXT", OpenMode::Output);
    out.Write("first\r\n");
  }
  {
    DosFile app = DosFile::Open(dir / "mode.txt", OpenMode::Append);
    app.Write("second\r\n");
  }
  EXPECT_EQ(dir.Read("MODE.TXT"), "first\r\nsecond\r\n");
  {
    DosFile out = DosFile::Open(dir / "Mode.Txt", OpenMode::Output);
    out.Write("new");
  }
  EXPECT_EQ(dir.Read("MODE.TXT"), "new");
  // Append also creates a file that is missing.
  DosFile::Open(dir / "fresh.log", OpenMode::Append).Write("a");
  EXPECT_EQ(dir.Read("fresh.log"), "a");
}

TEST_F(DosFileTest, RandomFilesReadAndWriteRecordsInPlace) {
  DosFile file = DosFile::Open(dir / "PLAYER.DAT", OpenMode::Random);
  EXPECT_EQ(file.Length(), 0);
  file.WriteAt(0, std::string(236, 'A'));
  file.WriteAt(236, std::string(236, 'B'));
  file.WriteAt(10, "xyz");
  file.Sync();
  EXPECT_EQ(file.Length(), 472);
  // Bytes 8 to 13: two A's, the "xyz" written at 10 to 12, then the A at 13, so the write in the
  // middle neither moved nor cut what follows.
  EXPECT_EQ(file.ReadAt(8, 6), "AAxyzA");
  EXPECT_EQ(file.ReadAt(236, 236), std::string(236, 'B'));
  // The file ends at 472, so 472 - 400 = 72 bytes come back; a read starting exactly at the end
  // gives an empty string, not an error.
  EXPECT_EQ(file.ReadAt(400, 236).size(), 72u);  // short at the end
  EXPECT_EQ(file.ReadAt(472, 236), "");
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  file.Close();  // twice is harmless
}

TEST_F(DosFileTest, RenameReplacesTheTargetFoundByCase) {
  dir.Write("INFO.1", "old");
  dir.Write("INFO$$$$.1", "new");
  // The new content must land under the existing spelling "INFO.1". A rename to the literal
  // "info.1" on a case-sensitive file system would leave the old file beside the new one.
  DosRename(dir / "info$$$$.1", dir / "info.1");
  EXPECT_EQ(dir.Read("INFO.1"), "new");
  EXPECT_FALSE(fs::exists(dir.path / "INFO$$$$.1"));
  EXPECT_FALSE(fs::exists(dir.path / "info.1"));
  DosDelete(dir / "Info.1");
  EXPECT_FALSE(DosFileExists(dir / "INFO.1"));
}

TEST_F(DosFileTest, MovedFileKeepsItsState) {
  dir.Write("a.txt", "l1\nl2\n");
  DosFile first = DosFile::Open(dir / "a.txt", OpenMode::Input);
  EXPECT_EQ(first.ReadLine(), "l1");
  DosFile second = std::move(first);
  EXPECT_FALSE(first.IsOpen());
  // Reading goes on at the second line, so the move has to carry the reading position and any
  // bytes already buffered along with the descriptor.
  EXPECT_EQ(second.ReadLine(), "l2");
  EXPECT_TRUE(second.AtEnd());
}

class DosLockTest : public DosFileTest {
 protected:
  // Both opens belong to this process, and classic POSIX record locks never conflict within one
  // process. The tests below therefore need locks that belong to the open file. Three records of
  // 236 bytes start at 0, 236 and 472.
  void SetUp() override {
    holder = DosFile::Open(dir / "PLAYER.DAT", OpenMode::Random);
    holder.WriteAt(0, std::string(236 * 3, 'x'));
    other = DosFile::Open(dir / "player.dat", OpenMode::Random);
  }
  DosFile holder, other;
};

TEST_F(DosLockTest, HeldLockIsWaitedForThenError70) {
  holder.Lock(236, 236, true);
  auto start = std::chrono::steady_clock::now();
  // The arguments are offset, length, exclusive or shared, and the longest wait in milliseconds.
  EXPECT_EQ(ErrorOf([&] { other.Lock(236, 236, true, 100); }), ErrorNumber::PermissionDenied);
  // It waited for the bound before it gave up.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));
  // Bytes 300 to 309 lie inside the held 236 to 471, and even a shared request fails against an
  // exclusive lock. In the next line length 0 stands for everything from the offset on, so it
  // meets the held record too.
  EXPECT_EQ(ErrorOf([&] { other.Lock(300, 10, false, 0); }), ErrorNumber::PermissionDenied);
  EXPECT_EQ(ErrorOf([&] { other.Lock(0, 0, true, 0); }), ErrorNumber::PermissionDenied);
}

TEST_F(DosLockTest, OtherRangesAndSharedLocksDoNotConflict) {
  holder.Lock(236, 236, true);
  // The ranges touch without overlapping: 0 to 235 and 472 to 707 around the held 236 to 471. An
  // error of one byte in the range would make one of them fail.
  EXPECT_EQ(ErrorOf([&] { other.Lock(0, 236, true, 0); }), 0);
  EXPECT_EQ(ErrorOf([&] { other.Lock(472, 236, true, 0); }), 0);
  holder.Unlock(236, 236);
  holder.Lock(236, 236, false);
  EXPECT_EQ(ErrorOf([&] { other.Lock(236, 236, false, 0); }), 0);
}

TEST_F(DosLockTest, LockReleasedWithinTheBoundIsTaken) {
  holder.Lock(236, 236, true);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    holder.Unlock(236, 236);
  });
  // The bound is far above the 50 ms delay, so a slow machine does not fail the test.
  EXPECT_EQ(ErrorOf([&] { other.Lock(236, 236, true, 5000); }), 0);
  release.join();
  // Asking from the other side proves that `other` really holds the lock, exclusively, since even
  // a shared request is refused.
  EXPECT_EQ(ErrorOf([&] { holder.Lock(236, 236, false, 0); }), ErrorNumber::PermissionDenied);
}

// The log says whose lock it is where the lock tells: a classic one (the
// host game's, say) names its process, another door's cannot.
TEST_F(DosLockTest, AHeldLockNamesItsHoldersPidWhereItKnowsIt) {
  // Makes one attempt and gives back the error's note. "taken" means the lock was granted, and
  // `other` would then hold it.
  auto noteOf = [&] {
    try {
      other.Lock(236, 236, true, 0);
    } catch (const RuntimeError& e) {
      return e.Note;
    }
    return std::string("taken");
  };
  holder.Lock(236, 236, true);
  // A lock tied to an open file has no owning process to report, so the note carries no pid.
  EXPECT_EQ(noteOf(), "locking " + other.Path() + ": held by another process");
  // The record must be free again before the child tries, since its F_SETLK does not wait.
  holder.Unlock(236, 236);

  std::string path = other.Path();
  pid_t child = ForkReadyChild([&](int ready) {
    int fd = open(path.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 236;
    lock.l_len = 236;
    // Reports ready only once the lock is held, so the parent cannot look too early.
    if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) _exit(1);
    SayReady(ready);
    // A classic lock vanishes when its process ends, so the child stays until the parent kills it.
    pause();
  });
  ASSERT_GT(child, 0);
  EXPECT_EQ(noteOf(), "locking " + path + ": held by another process (pid " + std::to_string(child) + ")");
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST_F(DosLockTest, ClosingTheHolderReleasesItsLock) {
  holder.Lock(0, 0, true);
  // Closing without Unlock must be enough; `other` then gets the whole file without waiting.
  holder.Close();
  EXPECT_EQ(ErrorOf([&] { other.Lock(0, 0, true, 0); }), 0);
}

// A failed file service names the file and what was being done with it, for
// the line the door logs before its error.
TEST_F(DosFileTest, FailuresNameTheFileAndWhatWasDone) {
  dir.Write("here.txt", "x\n");
  const std::string missing = dir / "missing.txt", here = dir / "here.txt", gone = dir / "gone/x.txt";
  struct Case {
    std::function<void()> step;
    std::string note;
  };
  // Each note is only the expected beginning. "No such file" leaves room for the rest of the
  // system's message, and "making ... ." ends where the process id of the unique name follows.
  const Case cases[] = {
      {[&] { DosFile::Open(missing, OpenMode::Input); }, "opening " + missing + " to read: No such file"},
      {[&] { DosFile::Open(gone, OpenMode::Random); }, "opening " + gone + " to read and write: No such file"},
      {[&] { DosFile::CreateUnique(gone); }, "making " + gone + "."},
      {[&] { DosRename(missing, here); }, "renaming " + missing + " to " + here + ": No such file"},
      {[&] { DosDelete(missing); }, "deleting " + missing + ": No such file"},
      {[&] { DosChangeDirectory(dir / "gone"); }, "changing into the folder " + dir / "gone" + ": no such folder"},
  };
  for (const Case& c : cases) {
    try {
      c.step();
      ADD_FAILURE() << c.note << ": no error";
    } catch (const RuntimeError& e) {
      // rfind with position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(e.Note.rfind(c.note, 0), 0u) << e.Note;
    }
  }
}
