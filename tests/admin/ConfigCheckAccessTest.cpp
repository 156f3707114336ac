// pawnshop-admin config check as the door's user: files and folders that
// user may not read or write are named, with what the door does there. The
// door itself meeting them is tested in tests/e2e/SysopMistakeTest.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "AdminRun.h"

namespace {

// The tests expect the tool to call this uid "nobody", so the system's user list has to give it
// that name.
constexpr uid_t kNobody = 65534;

// The demo handed to uid 65534, as a sysop would hand it to the BBS's user.
// Whether uid 65534 may enter every folder down to `path`.
bool NobodyMayEnter(const std::filesystem::path& path) {
  // Goes from path up to the root folder, which is its own parent and ends the loop unchecked: for
  // /tmp/x it looks at /tmp/x, then /tmp. Only the execute bit for others counts, and a folder
  // that cannot be examined counts as closed.
  for (std::filesystem::path p = path; p != p.parent_path(); p = p.parent_path()) {
    struct stat st;
    if (stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
  }
  return true;
}

// A demo owned by uid 65534 throughout, while Root stays with the user running the tests and is
// only opened with 0755 so that the uid can pass through it. The iterator yields what lies below
// Demo but not Demo itself, hence the separate chown. Giving files away needs root, so tests skip
// for other users before they build one.
struct NobodysDemo : DemoFolder {
  NobodysDemo() {
    chmod(Root.c_str(), 0755);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Demo))
      EXPECT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    EXPECT_EQ(chown(Demo.c_str(), kNobody, kNobody), 0);
  }
  // Builds "config check --user 65534 <DoorDir> 1". An empty list leaves the option out, so that
  // the tool picks the user itself.
  AdminResult Check(const std::vector<std::string>& user = {"--user", "65534"}) const {
    std::vector<std::string> args = {"config", "check"};
    args.insert(args.end(), user.begin(), user.end());
    args.push_back(DoorDir);
    args.push_back("1");
    return Run(args);
  }
};

// One way to spoil a passing demo: Make changes owners or modes, and every text in Says must then
// be in the check's output.
struct Mistake {
  const char* name;
  std::function<void(const NobodysDemo&)> Make;
  std::vector<std::string> Says;
};

// GoogleTest finds this by its name and argument type and shows the case's name in failure
// messages.
void PrintTo(const Mistake& m, std::ostream* out) { *out << m.name; }

// With owner and group both root, uid 65534 is left with the bits for others: 0644 lets it read
// but not write, 0600 and 0700 give it nothing, and 0755 on a folder lets it enter and list but
// not create files.
void GiveToRoot(const std::string& path, mode_t mode) {
  EXPECT_EQ(chown(path.c_str(), 0, 0), 0) << path;
  EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
}

const Mistake Mistakes[] = {
    {"DoorFolderCopiedAsRoot",
     [](const NobodysDemo& d) {
       for (const auto& entry : std::filesystem::recursive_directory_iterator(d.DoorDir))
         GiveToRoot(entry.path().string(), 0644);
       // The iterator leaves out the folder it starts from, so the door folder is given away
       // separately, with the execute bits it needs to be entered.
       GiveToRoot(d.DoorDir, 0755);
     },
     {"may not write and enter the folder", "the visit register", "PAWN.AMT",
      "tells the caller \"Program ERROR, please notify the SysOp ...\"", "File access error #70",
      "the node's console socket", "the error log", "goes to the system log"}},
    {"ConfigurationReadableByRootOnly", [](const NobodysDemo& d) { GiveToRoot(d.Config, 0600); },
     {"may not read " , "BRIMOX1.DAT (owner root, group root, mode 0600)", "at start-up, the door waits 6 s",
      "File access error #70, the line before it naming"}},
    {"GameFolderOwnedByRoot", [](const NobodysDemo& d) { GiveToRoot(d.GameDir, 0755); },
     {"the drop file's rewrite through a new INFO$$$$.1.<pid>", "as the caller leaves, the door waits 6 s",
      "the drop file stays as VARN wrote it"}},
    {"PlayerFileOwnedByRoot", [](const NobodysDemo& d) { GiveToRoot(d.PlayerFile, 0644); },
     {"may not read and write " , "PLAYER.DAT (owner root, group root, mode 0644)",
      "at start-up, the door waits 6 s"}},
    {"DropFileReadableByRootOnly", [](const NobodysDemo& d) { GiveToRoot(d.DropFile, 0600); },
     {"may not read ", "INFO.1 (owner root, group root, mode 0600)"}},
    {"AFolderOnTheWayClosed", [](const NobodysDemo& d) { GiveToRoot(d.Demo, 0700); },
     {"may not enter the folder " , "/demo (owner root, group root, mode 0700)"}},
    {"ErrorLogOwnedByRoot",
     [](const NobodysDemo& d) {
       // Makes sure there is a log to give to root, since chown and chmod need an existing file.
       d.Write(d.DoorDir + "/BRIMOX.ERR", "");
       GiveToRoot(d.DoorDir + "/BRIMOX.ERR", 0644);
     },
     {"may not write ", "BRIMOX.ERR (owner root, group root, mode 0644): the error log",
      "goes to the system log instead"}},
};

class ConfigCheckAccess : public testing::TestWithParam<Mistake> {};

TEST_P(ConfigCheckAccess, IsNamedWithWhatTheDoorDoes) {
  if (geteuid() != 0) GTEST_SKIP() << "files can be given to another user only as root";
  NobodysDemo d;
  if (!NobodyMayEnter(d.Root)) GTEST_SKIP() << "a folder above " << d.Root << " is closed to others (TMPDIR?)";
  // The untouched demo has to pass first; otherwise the exit 1 below could come from something
  // other than the mistake.
  ASSERT_EQ(d.Check().Exit, 0) << d.Check().Out;
  GetParam().Make(d);
  AdminResult r = d.Check();
  EXPECT_EQ(r.Exit, 1) << r.Out;
  EXPECT_NE(r.Out.find("PROBLEM  nobody may not"), std::string::npos) << r.Out;
  for (const std::string& said : GetParam().Says) EXPECT_NE(r.Out.find(said), std::string::npos) << said << "\n" << r.Out;
  // Root may do it all, so checked as root the same files pass.
  EXPECT_EQ(d.Check({"--user", "root"}).Exit, 0);
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Mistakes, ConfigCheckAccess, testing::ValuesIn(Mistakes),
                         [](const testing::TestParamInfo<Mistake>& info) { return std::string(info.param.name); });

// In a sticky game folder only the folder's owner or the drop file's may
// replace the drop file (the door renames its new copy over it).
TEST(ConfigCheckAccess, AStickyGameFolderLetsTheFoldersOrTheDropFilesOwnerReplaceIt) {
  if (geteuid() != 0) GTEST_SKIP() << "files can be given to another user only as root";
  struct Owners {
    uid_t folder, dropFile;
    bool refused;
  };
  // The first case lets nobody in as the drop file's owner, the second as the folder's. In the
  // third nobody owns neither, and the check must refuse.
  for (const Owners& c : {Owners{0, kNobody, false}, Owners{kNobody, 0, false}, Owners{0, 0, true}}) {
    NobodysDemo d;
    if (!NobodyMayEnter(d.Root)) GTEST_SKIP() << "a folder above " << d.Root << " is closed to others (TMPDIR?)";
    ASSERT_EQ(chown(d.GameDir.c_str(), c.folder, c.folder), 0);
    // 01777 lets everyone write in the folder, so the sticky bit alone can be what forbids the
    // replacement.
    ASSERT_EQ(chmod(d.GameDir.c_str(), 01777), 0);
    ASSERT_EQ(chown(d.DropFile.c_str(), c.dropFile, c.dropFile), 0);
    AdminResult r = d.Check();
    const std::string what = "folder " + std::to_string(c.folder) + ", drop file " + std::to_string(c.dropFile);
    EXPECT_EQ(r.Exit, c.refused ? 1 : 0) << what << "\n" << r.Out;
    // Holds in both directions: the text must appear when refused and must be absent when allowed.
    EXPECT_EQ(r.Out.find("is sticky") != std::string::npos, c.refused) << what << "\n" << r.Out;
    if (c.refused) {
      EXPECT_NE(r.Out.find("nobody may not replace " + d.DropFile + ", which is root's"), std::string::npos) << r.Out;
    }
  }
}

// Run as root without --user the check takes the door folder's owner, or
// when that is root the drop file's owner, and says so.
TEST(ConfigCheckAccess, RunAsRootChecksAsTheDoorsLikelyUser) {
  if (geteuid() != 0) GTEST_SKIP() << "files can be given to another user only as root";
  NobodysDemo d;
  if (!NobodyMayEnter(d.Root)) GTEST_SKIP() << "a folder above " << d.Root << " is closed to others (TMPDIR?)";
  // The door folder is still nobody's, so nobody is the user checked, and the player file, now
  // 0644 and root's, is the problem to be found.
  GiveToRoot(d.PlayerFile, 0644);
  AdminResult r = d.Check({});
  EXPECT_EQ(r.Exit, 1) << r.Out;
  EXPECT_NE(r.Out.find("run as root: checked as nobody, the door folder's owner"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("nobody may not read and write"), std::string::npos) << r.Out;

  // With the door folder root's, the choice falls to the drop file's owner, still nobody, so the
  // check goes on failing.
  GiveToRoot(d.DoorDir, 0755);
  r = d.Check({});
  EXPECT_EQ(r.Exit, 1) << r.Out;
  EXPECT_NE(r.Out.find("checked as nobody, who owns the drop file"), std::string::npos) << r.Out;

  // Now both owners are root, so root is the user checked. The player file is still root's, but
  // that no longer matters and the exit turns to 0.
  GiveToRoot(d.DropFile, 0644);
  r = d.Check({});
  EXPECT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(r.Out.find("checked as root, who may write everything; --user NAME"), std::string::npos) << r.Out;
}

}  // namespace
