// Files in the game folder that are not what they should be, as someone who
// can write that folder (or an unlucky sysop) leaves them: a link planted
// at the temporary drop file's name, a drop file that is a device or a huge
// sparse file. Nothing is followed or overwritten, no read spins, the door
// ends within seconds with a logged reason, and SIGTERM still ends it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "ShopWorld.h"
#include "VisitSteps.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// The log's lines without their date and time.
std::vector<std::string> LogMessages(const ShopWorld& world) {
  std::vector<std::string> messages;
  for (const std::string& line : world.fixture.ReadLines(world.ErrorLog()))
    messages.push_back(line.size() > 19 ? line.substr(19) : line);
  return messages;
}

TEST(HostileFiles, ALinkPlantedAtTheTemporaryNameIsNeitherFollowedNorUsed) {
  ShopWorld world;
  std::string victim = world.fixture.Root + "/victim.txt";
  world.fixture.WriteFile(victim, "the BBS user's own file\n");
  fs::create_symlink(victim, world.fixture.GameDir + "/INFO$$$$.1");
  DepositAndLeave(world);
  EXPECT_EQ(world.fixture.ReadFile(victim), "the BBS user's own file\n");
  EXPECT_TRUE(fs::is_symlink(world.fixture.GameDir + "/INFO$$$$.1"));
  EXPECT_FALSE(fs::is_symlink(world.DropFile()));
  world.ExpectDropFileRewritten();
}

TEST(HostileFiles, APrivateDropFileStaysPrivateUnderAnOpenUmask) {
  ShopWorld world;
  ASSERT_EQ(chmod(world.DropFile().c_str(), 0600), 0);
  DepositAndLeave(world, [] { umask(0); });
  world.ExpectDropFileRewritten();
  struct stat st;
  ASSERT_EQ(stat(world.DropFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, getuid());
}

struct BadDropFile {
  const char* Name;
  std::function<void(const ShopWorld&)> Make;
  std::string Note;     // logged after the drop file's name
  std::string Message;  // the line after it
};

std::vector<BadDropFile> BadDropFiles() {
  return {
      {"LinkToDevZero",
       [](const ShopWorld& w) {
         fs::remove(w.DropFile());
         fs::create_symlink("/dev/zero", w.DropFile());
       },
       " is a symbolic link, not a plain file", "File access error #75"},
      {"SparseTenGigabytes",
       [](const ShopWorld& w) {
         int fd = open(w.DropFile().c_str(), O_WRONLY | O_TRUNC);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(ftruncate(fd, int64_t{10} << 30), 0);
         close(fd);
       },
       ": larger than 65536 bytes", "Program error #62, Terminating..."},
      {"OneEndlessLine",
       [](const ShopWorld& w) { w.fixture.WriteFile(w.DropFile(), std::string(60000, 'x')); },
       ": a line longer than 4096 bytes", "Program error #62, Terminating..."},
  };
}

class BadDrop : public ::testing::TestWithParam<size_t> {};

TEST_P(BadDrop, IsLoggedAndEndsTheStartWithinSeconds) {
  BadDropFile bad = BadDropFiles()[GetParam()];
  ShopWorld world;
  bad.Make(world);
  auto start = steady_clock::now();
  PtyProcess door(PawnshopBinary(), world.fixture.Args(1), world.fixture.Root);
  EXPECT_EQ(door.WaitExit(seconds(30)), std::optional<int>(0));
  // Six one-second retries at most; a spinning read would take minutes.
  EXPECT_LT(steady_clock::now() - start, seconds(25));
  std::vector<std::string> log = LogMessages(world);
  ASSERT_EQ(log.size(), 2u) << ::testing::PrintToString(log);
  std::string note = "INFO.1" + bad.Note;
  EXPECT_EQ(log[0].substr(log[0].size() - std::min(log[0].size(), note.size())), note) << log[0];
  EXPECT_EQ(log[1], bad.Message);
  EXPECT_EQ(world.fixture.ReadFile(world.PlayerFile()), world.playerFileBefore);
}

TEST_P(BadDrop, SigtermEndsTheStartAtOnce) {
  BadDropFile bad = BadDropFiles()[GetParam()];
  ShopWorld world;
  bad.Make(world);
  PtyProcess door(PawnshopBinary(), world.fixture.Args(1), world.fixture.Root);
  door.ReadFor(milliseconds(1500));  // well inside the six seconds of retries
  door.Signal(SIGTERM);
  auto signalled = steady_clock::now();
  EXPECT_EQ(door.WaitExit(seconds(30)), std::optional<int>(0));
  // The fatal exit's own beep and pauses take two seconds.
  EXPECT_LT(steady_clock::now() - signalled, seconds(8));
  std::vector<std::string> log = LogMessages(world);
  ASSERT_FALSE(log.empty());
  // A file refused at once may have ended the run before the signal came.
  EXPECT_TRUE(log.back() == "Carrier Lost!!, Terminating..." || log.back() == bad.Message) << log.back();
  EXPECT_EQ(world.fixture.ReadFile(world.PlayerFile()), world.playerFileBefore);
}

INSTANTIATE_TEST_SUITE_P(DropFile, BadDrop, ::testing::Range<size_t>(0, 3),
                         [](const auto& info) { return std::string(BadDropFiles()[info.param].Name); });

}  // namespace
