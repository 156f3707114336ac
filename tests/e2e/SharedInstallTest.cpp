// One install shared by two users in one group, as the README sets it up:
// the folders set-group-ID and group-writable, each front end's umask 002.
// The two users visit in turn, each visit clean, and every file either one
// made stays open to the other.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "ShopWorld.h"
#include "VisitSteps.h"

namespace {

namespace fs = std::filesystem;

// Ids without a passwd entry, so that the suite adds no user to the system:
// each user's own group, and the door's group both are in.
constexpr gid_t kDoorGroup = 64720;
struct DoorUserIds {
  uid_t Uid;
  gid_t OwnGroup;
};
constexpr DoorUserIds kTelnetUser{64721, 64721}, kSshUser{64722, 64722};

std::function<void()> AsUser(DoorUserIds user) {
  return [user] {
    const gid_t groups[] = {user.OwnGroup, kDoorGroup};
    if (setgroups(2, groups) != 0 || setgid(user.OwnGroup) != 0 || setuid(user.Uid) != 0) _exit(124);
    umask(002);
  };
}

bool Reaches(DoorUserIds user, const std::string& program, const std::string& folder) {
  pid_t pid = fork();
  if (pid == 0) {
    AsUser(user)();
    if (chdir(folder.c_str()) != 0 || !freopen("/dev/null", "w", stdout)) _exit(1);
    execl(program.c_str(), program.c_str(), "--version", static_cast<char*>(nullptr));
    _exit(1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What the sysop does once: the folders the group's, g+ws, the files g+w.
void ShareWithTheGroup(const DoorFixture& f, uid_t owner) {
  for (const std::string& folder : {f.DoorDir, f.GameDir}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_EQ(lchown(entry.path().c_str(), owner, kDoorGroup), 0) << entry.path();
      EXPECT_EQ(chmod(entry.path().c_str(), 0664), 0) << entry.path();
    }
    EXPECT_EQ(chown(folder.c_str(), owner, kDoorGroup), 0) << folder;
    EXPECT_EQ(chmod(folder.c_str(), 02775), 0) << folder;
  }
  EXPECT_EQ(chmod(f.Root.c_str(), 0755), 0);
}

// A visit with a deposit, from the intro to the credits; clean when the
// deposit is in the record, the register holds the caller and nothing
// was logged.
void VisitClean(ShopWorld& world, DoorUserIds user, int record, const std::string& program, int visit) {
  SCOPED_TRACE("visit " + std::to_string(visit) + " as uid " + std::to_string(user.Uid));
  PlayerRecord before = world.fixture.ReadPlayer(record);
  CallerSession caller(world.fixture, 1, true, AsUser(user), program);
  Progress progress(caller, before);
  ASSERT_TRUE(EnterAndDeposit(progress));
  ASSERT_TRUE(caller.LeaveShop());
  EXPECT_EQ(caller.process->Received().find("Program ERROR"), std::string::npos);
  EXPECT_EQ(world.fixture.ReadPlayer(record).GoldInBank, progress.Expected.GoldInBank);
  EXPECT_FALSE(world.fixture.Exists(world.ErrorLog())) << world.fixture.ReadFile(world.ErrorLog());
  EXPECT_FALSE(world.fixture.Exists(world.fixture.Root + "/BRIMOX.ERR"));
}

// Everything below the two folders: the group's, and writable by it.
void ExpectAllSharedWithTheGroup(const DoorFixture& f) {
  for (const std::string& folder : {f.DoorDir, f.GameDir}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      struct stat st {};
      ASSERT_EQ(lstat(entry.path().c_str(), &st), 0);
      if (S_ISSOCK(st.st_mode)) continue;  // a running door's own console, its user's alone
      EXPECT_EQ(st.st_gid, kDoorGroup) << entry.path();
      if (S_ISREG(st.st_mode)) {
        EXPECT_EQ(st.st_mode & 0060, 0060u) << entry.path() << " mode " << std::oct << st.st_mode;
      }
    }
  }
}

// The first user makes the register and rewrites the drop file; the second
// must write both, and the player file, as the group's.
void TwoVisitsInTurn(DoorUserIds first, DoorUserIds second) {
  if (geteuid() != 0) GTEST_SKIP() << "two other users can be taken only as root (CI runs the tests as root)";
  ShopWorld world;
  const DoorFixture& f = world.fixture;
  const std::string program = f.Root + "/pawnshop";
  ASSERT_TRUE(fs::copy_file(PawnshopBinary(), program));
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  ShareWithTheGroup(f, first.Uid);
  if (!Reaches(second, program, f.Root))
    GTEST_SKIP() << "another user cannot run the door from " << f.Root
                 << " (TMPDIR or a parent folder is closed, or an emulator loads it from the build folder)";

  VisitClean(world, first, ShopWorld::CallerRecord, program, 1);
  ExpectAllSharedWithTheGroup(f);
  // VARN writes the next caller's drop file over the one the door rewrote.
  DropFileSetup alice;
  alice.PlayerName = "Alice";
  f.WriteDropFile(alice);
  VisitClean(world, second, 1, program, 2);
  ExpectAllSharedWithTheGroup(f);
  EXPECT_NE(world.RegisterRecord(1), world.RegisterRecord(2)) << "both callers are in the register";
}

TEST(SharedInstall, TheTelnetUserThenTheSshUserEachVisitClean) { TwoVisitsInTurn(kTelnetUser, kSshUser); }
TEST(SharedInstall, TheSshUserThenTheTelnetUserEachVisitClean) { TwoVisitsInTurn(kSshUser, kTelnetUser); }

}  // namespace
