/*
 * Builds a game folder with three player records and a drop file for the second player, Bob, and
 * keeps both files' contents from before the visit. The Expect methods compare the files with
 * those copies after the door has run. Switching the mode rewrites the drop file and renews its
 * copy, so it belongs before the door starts. For runs as root, a copy of the door is also
 * prepared for an unprivileged user.
 */
#include "ShopWorld.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "FileText.h"
#include "PtyProcess.h"

namespace fs = std::filesystem;

namespace {
constexpr uid_t kNobody = 65534;
constexpr size_t kRecord = PlayerRecord::Size;
}  // namespace

// Six digits in local time, two each for month, day and year, as the register holds them after the
// 50-byte name.
std::string TodayStamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m%d%y", &tm);
  return buf;
}

ShopWorld::ShopWorld(const std::function<void(PlayerRecord&)>& shape) {
  fixture.WriteConfig(1);
  PlayerRecord bob = DoorFixture::MakePlayer("Bob", "Bob Caller");
  bob.Level = 12;  // no surprise attack in a fight
  if (shape) shape(bob);
  PlayerRecord alice = DoorFixture::MakePlayer("Alice", "Alice Other");
  PlayerRecord carol = DoorFixture::MakePlayer("Carol", "Carol Third");
  // A pattern instead of plain fields makes a stray write into record 3 show up: byte 0 is 5, byte
  // 19 is 252, and byte 20 wraps from 265 to 9.
  for (size_t i = 0; i < kRecord; ++i) carol.Raw[i] = static_cast<uint8_t>(i * 13 + 5);
  fixture.WritePlayers({alice, bob, carol});
  WriteBobsDropFile(1, "FOSSIL");
  // Read back from the file, so it holds what the door will find there, including the changes made
  // by `shape`.
  before = fixture.ReadPlayer(CallerRecord);
  playerFileBefore = fixture.ReadFile(PlayerFile());
}

void ShopWorld::UseLocalMode() { WriteBobsDropFile(0, "LOCAL"); }

void ShopWorld::UseSerialDevice() { WriteBobsDropFile(1, "DIRECT"); }

void ShopWorld::WriteBobsDropFile(int port, const std::string& driver) {
  DropFileSetup d;
  // The drop file counts players from 0, while records count from 1.
  d.PlayerNumber = CallerRecord - 1;
  d.PlayerName = "Bob";
  // Lower case on purpose: a rewritten file has FAIRY YES here, which tells it from an untouched
  // one.
  d.Fairy = "fairy yes";
  d.Port = port;
  d.Driver = driver;
  fixture.WriteDropFile(d);
  dropFileBefore = fixture.ReadFile(DropFile());
}

std::string ShopWorld::RecordBytes(int number) const {
  std::string all = fixture.ReadFile(PlayerFile());
  size_t at = static_cast<size_t>(number - 1) * kRecord;
  return at < all.size() ? all.substr(at, kRecord) : std::string();
}

// Records are 56 bytes, counted from 1: record 2 starts at byte 56 and needs a file of at least
// 112 bytes, otherwise the result is empty.
std::string ShopWorld::RegisterRecord(int n) const {
  std::string all = fixture.ReadFile(fixture.DoorDir + "/PAWN.DAT");
  size_t at = static_cast<size_t>(n - 1) * 56;
  return all.size() >= at + 56 ? all.substr(at, 56) : std::string();
}

void ShopWorld::ExpectPlayerFile(const PlayerRecord& expected) const {
  std::string all = fixture.ReadFile(PlayerFile());
  // Checked first, since the slices below rely on all three records being there.
  ASSERT_EQ(all.size(), playerFileBefore.size());
  EXPECT_EQ(all.substr(0, kRecord), playerFileBefore.substr(0, kRecord)) << "record 1 touched";
  EXPECT_EQ(all.substr(2 * kRecord), playerFileBefore.substr(2 * kRecord)) << "record 3 touched";
  std::string want = EncodePlayerRecord(expected);
  std::string got = all.substr(kRecord, kRecord);
  for (size_t i = 0; i < kRecord; ++i)
    if (got[i] != want[i]) {
      ADD_FAILURE() << "Bob's record differs first at byte " << i << ": "
                    << static_cast<int>(static_cast<uint8_t>(got[i])) << " instead of "
                    << static_cast<int>(static_cast<uint8_t>(want[i]));
      break;
    }
}

void ShopWorld::ExpectDropFileRewritten() const {
  auto lines = fixture.ReadLines(DropFile());
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[3], "FAIRY YES");
  EXPECT_TRUE(lines[4] == "60" || lines[4] == "59") << lines[4];
  auto original = [&] {
    std::vector<std::string> out;
    std::string all = dropFileBefore;
    for (size_t pos = 0, end; (end = all.find("\r\n", pos)) != std::string::npos; pos = end + 2)
      out.push_back(all.substr(pos, end - pos));
    return out;
  }();
  for (size_t i : {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13}) EXPECT_EQ(lines[i], original[i]) << "line " << i + 1;
  EXPECT_EQ(testkit::TemporaryDropFiles(fixture.GameDir), std::vector<std::string>{});
}

void ShopWorld::ExpectDropFileOldOrRewritten() const {
  if (fixture.ReadFile(DropFile()) == dropFileBefore) return;
  ExpectDropFileRewritten();
}

void ShopWorld::ExpectDropFileAsBefore() const {
  EXPECT_EQ(fixture.ReadFile(DropFile()), dropFileBefore);
  EXPECT_EQ(testkit::TemporaryDropFiles(fixture.GameDir), std::vector<std::string>{});
}

std::string ShopWorld::LastLogMessage() const {
  auto lines = fixture.ReadLines(ErrorLog());
  if (lines.empty()) return {};
  const std::string& last = lines.back();
  return last.size() > 19 ? last.substr(19) : std::string();  // MM-DD-YYYY-HH:MM:SS
}

namespace {

// The order matters: once setuid has given up root, the groups could no longer be changed. _exit
// ends the child without running the test program's exit handlers.
void BecomeNobody() {
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(124);
}

// Whether uid 65534 may run `program` with `folder` as its working folder.
// The program is really started (--version answers at once): a door run
// through an emulator's script still loads its binary from the build folder.
bool NobodyReaches(const std::string& program, const std::string& folder) {
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    BecomeNobody();
    // access checks the real user id, which setuid has changed too when called by root, so this
    // tests uid 65534's rights.
    if (access(folder.c_str(), W_OK | X_OK) != 0 || chdir(folder.c_str()) != 0) _exit(1);
    int quiet = open("/dev/null", O_WRONLY);
    if (quiet < 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0) _exit(1);
    execl(program.c_str(), program.c_str(), "--version", static_cast<char*>(nullptr));
    _exit(1);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Without root the built door is returned as it is, with no Prepare step. As root, the caller must
// look at Unreachable before using the run, because Program and Prepare are filled in even when
// the probe fails.
ShopWorld::DoorRun ShopWorld::DoorWithoutPrivileges() {
  DoorRun run{PawnshopBinary(), {}, {}};
  if (geteuid() != 0) return run;
  std::string copy = fixture.Root + "/pawnshop";
  std::error_code ec;
  if (!fs::copy_file(run.Program, copy, fs::copy_options::overwrite_existing, ec)) {
    ADD_FAILURE() << "copy " << run.Program << " to " << copy << ": " << ec.message();
    return run;
  }
  run.Program = copy;
  // Runs after the copy so that the new binary changes owner too. The iterator does not visit the
  // root folder itself, hence the separate chown below.
  for (const auto& entry : fs::recursive_directory_iterator(fixture.Root))
    if (lchown(entry.path().c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "chown " << entry.path();
  if (chown(fixture.Root.c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "chown " << fixture.Root;
  if (!NobodyReaches(copy, fixture.Root))
    run.Unreachable = "uid 65534 cannot run the door from the temporary folder " + fixture.Root +
                      " (TMPDIR or a parent folder is closed to it, or an emulator's script loads the door from a"
                      " build folder closed to it), so the door cannot run without privileges";
  run.Prepare = BecomeNobody;
  return run;
}
