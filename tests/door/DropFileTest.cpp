// The drop file on its own: given only a step runner and a file sync, the
// rewrite reaches the disk before its rename, and a write that fails leaves
// the drop file as it was.
#include "door/DropFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "DoorFixture.h"
#include "FileText.h"
#include "OutcomeTesting.h"
#include "RecordingSteps.h"
#include "platform/RuntimeError.h"

namespace {
using doortest::RecordingSteps;

// Each file flushed, with what it held then; a failing one raises `failWith`.
class RecordingSync : public FileSync {
 public:
  void SyncToDisk(DosFile& file) override {
    synced.push_back({file.Path(), testkit::ReadFile(file.Path())});
    if (failWith != 0) throw RuntimeError(failWith, {}, "the disk said no");
    if (afterSync) afterSync();
  }
  struct Synced {
    std::string path, bytes;
  };
  std::vector<Synced> synced;
  int failWith = 0;
  std::function<void()> afterSync;
};

class DropFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.WriteDropFile(DropFileSetup{.TimeLeft = 30, .PlayerName = "Bob", .Port = 0});
    drop.Locate(files.GameDir + "/", 1);
  }

  DoorFixture files{"dropfile"};
  RecordingSteps steps;
  RecordingSync sync;
  DropFile drop{steps, sync};
};

TEST_F(DropFileTest, TheRewriteIsOnTheDiskWholeBeforeItTakesTheDropFilesName) {
  Outcome<DropFileValues> read = drop.Read();
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->FairyFlag);
  ASSERT_EQ(drop.Rewrite(true, 17), Visit::Stay);

  const std::string written = files.ReadFile(files.DropPath());
  ASSERT_EQ(sync.synced.size(), 1u);
  EXPECT_NE(sync.synced[0].path, ResolvePath(files.DropPath())) << "the temporary file is flushed, not the old one";
  EXPECT_EQ(sync.synced[0].bytes, written);
  std::vector<std::string> lines = testkit::SplitCrLf(written);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[3], "FAIRY YES");
  EXPECT_EQ(lines[4], "17");
  EXPECT_EQ(testkit::TemporaryDropFiles(files.GameDir), std::vector<std::string>{});
  EXPECT_FALSE(steps.end);
}

TEST_F(DropFileTest, AWriteThatFailsEndsTheRunAndLeavesTheDropFileAsItWas) {
  const std::string before = files.ReadFile(files.DropPath());
  sync.failWith = ErrorNumber::DiskFull;
  EXPECT_EQ(drop.Rewrite(true, 17), Visit::Ended);

  EXPECT_EQ(files.ReadFile(files.DropPath()), before);
  EXPECT_EQ(testkit::TemporaryDropFiles(files.GameDir), std::vector<std::string>{});
  ASSERT_TRUE(steps.end);
  EXPECT_EQ(steps.end->Message, "Program error #61, Terminating...");
  EXPECT_EQ(steps.end->Note, "rewriting the drop file: the disk said no");
  EXPECT_EQ(steps.callerTold, 1);
  EXPECT_TRUE(steps.waitedFor.empty());
}

// The copy is whole and flushed, but it cannot take the drop file's name:
// it goes at once, not at the node's next visit.
TEST_F(DropFileTest, ARenameThatFailsLeavesNoTemporaryFile) {
  sync.afterSync = [&] {
    std::filesystem::remove(ResolvePath(files.DropPath()));
    std::filesystem::create_directories(ResolvePath(files.DropPath()) + "/held");
  };
  EXPECT_EQ(drop.Rewrite(true, 17), Visit::Ended);
  EXPECT_EQ(sync.synced.size(), 1u);
  EXPECT_EQ(testkit::TemporaryDropFiles(files.GameDir), std::vector<std::string>{});
  ASSERT_TRUE(steps.end);
  EXPECT_NE(steps.end->Note.find("renaming"), std::string::npos) << steps.end->Note;
}

}  // namespace
