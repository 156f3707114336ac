/*
 * Checks how written paths, with either separator and any letter case, are matched to the names
 * that exist on disk. The fixture builds a small tree with mixed-case names, and the tests compare
 * ResolvePath's text with it or use the result through DosFileExists and DosChangeDirectory. The
 * expected names differ only in case, so the tests need a case-sensitive file system.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "platform/DosFiles.h"

namespace fs = std::filesystem;

class DosPathTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path / "Door" / "Data");
    dir.Write("Door/Data/PLAYER.dat", "x");
    dir.Write("Door/INFO.1", "y");
  }
  std::string Root() const { return dir.path.string(); }
  TempDir dir;
};

TEST_F(DosPathTest, FindsEachPartIgnoringCaseWithEitherSeparator) {
  struct Case { std::string written, expected; };
  const std::string r = Root();
  // Each part is looked up on its own. Doubled separators shrink to one, a trailing one is kept,
  // and ".." stays in the text instead of being folded away. Below "nothere" nothing can be looked
  // up, so "Data/player.dat" keeps its spelling.
  const Case cases[] = {
      {r + "/Door/Data/PLAYER.dat", r + "/Door/Data/PLAYER.dat"},
      {r + "\\door\\DATA\\player.DAT", r + "/Door/Data/PLAYER.dat"},
      {r + "/DOOR\\data/Player.Dat", r + "/Door/Data/PLAYER.dat"},
      {r + "//door//info.1", r + "/Door/INFO.1"},
      {r + "\\DOOR\\", r + "/Door/"},
      {r + "/door/data/", r + "/Door/Data/"},
      // Missing parts stay as written, also below a directory found by case.
      {r + "/door/NEW.TMP", r + "/Door/NEW.TMP"},
      {r + "/nothere/Data/player.dat", r + "/nothere/Data/player.dat"},
      {r + "/door/../DOOR/info.1", r + "/Door/../Door/INFO.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.written), c.expected) << c.written;
}

TEST_F(DosPathTest, ExactNameWinsOverAnotherCase) {
  // Now INFO.1 and info.1 exist side by side, and each exact spelling must find its own file.
  dir.Write("Door/info.1", "z");
  EXPECT_EQ(ResolvePath(Root() + "/Door/info.1"), Root() + "/Door/info.1");
  EXPECT_EQ(ResolvePath(Root() + "/Door/INFO.1"), Root() + "/Door/INFO.1");
  // Neither spelling as written: the same one is chosen every time.
  EXPECT_EQ(ResolvePath(Root() + "/Door/Info.1"), Root() + "/Door/INFO.1");
}

TEST_F(DosPathTest, RelativePathsResolveFromTheCurrentDirectory) {
  fs::path before = fs::current_path();
  // The working directory belongs to the whole process, so it is put back before the temporary
  // folder goes away.
  fs::current_path(dir.path);
  EXPECT_EQ(ResolvePath("door\\data\\player.dat"), "Door/Data/PLAYER.dat");
  // INFO.1 exists only inside Door, so here the name is missing and stays as written.
  EXPECT_EQ(ResolvePath("INFO.1"), "INFO.1");
  fs::current_path(before);
}

TEST_F(DosPathTest, LongPathsAreNeverCut) {
  std::string deep = Root();
  // Each round adds 31 characters, 186 in all; with the file name's 12 and the root, the path
  // passes 200.
  for (int i = 0; i < 6; ++i) deep += "/a-rather-long-directory-name-" + std::to_string(i);
  fs::create_directories(deep);
  std::string file = deep + "/BRIMOX1.DAT";
  // Write takes a path relative to the temporary folder, so the root and its slash are cut off.
  dir.Write(file.substr(Root().size() + 1), "1");
  ASSERT_GT(file.size(), 200u);
  EXPECT_EQ(ResolvePath(deep + "/brimox1.dat"), file);
  EXPECT_TRUE(DosFileExists(deep + "\\Brimox1.Dat"));
}

TEST_F(DosPathTest, ExistsForFilesAndDirectoriesOfAnyCase) {
  EXPECT_TRUE(DosFileExists(Root() + "/door/data/player.dat"));
  EXPECT_TRUE(DosFileExists(Root() + "\\DOOR\\DATA"));
  EXPECT_TRUE(DosFileExists(Root() + "/door/"));
  EXPECT_FALSE(DosFileExists(Root() + "/door/data/PAWN.DAT"));
  EXPECT_FALSE(DosFileExists(Root() + "/missing/player.dat"));
  EXPECT_FALSE(DosFileExists(""));
}

TEST_F(DosPathTest, ChangeDirectoryFindsTheDirectoryAndReportsAMissingOne) {
  fs::path before = fs::current_path();
  DosChangeDirectory(Root() + "\\door\\DATA\\");
  EXPECT_TRUE(fs::equivalent(fs::current_path(), dir.path / "Door" / "Data"));
  fs::current_path(before);
  try {
    DosChangeDirectory(Root() + "/no/such/dir");
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number, ErrorNumber::PathNotFound);
  }
}
