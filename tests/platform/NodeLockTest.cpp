// The node's lock on its configuration file: one holder at a time, read
// access is enough, and what is not a plain file there is refused by name.
#include "platform/NodeLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "platform/LockHolders.h"

namespace {

TEST(NodeLock, OneHolderAtATimeUntilItGoes) {
  TempDir dir;
  dir.Write("BRIMOX1.DAT", "x\r\n");
  ASSERT_EQ(chmod((dir / "BRIMOX1.DAT").c_str(), 0444), 0);  // read is all it needs
  std::string why;
  auto first = std::make_unique<NodeLock>();
  ASSERT_EQ(first->Claim(dir / "BRIMOX1.DAT", &why), NodeClaim::Claimed) << why;
  EXPECT_EQ(FlockHolders(dir / "BRIMOX1.DAT"), std::vector<pid_t>{getpid()});
  NodeLock second;
  EXPECT_EQ(second.Claim(dir / "BRIMOX1.DAT", &why), NodeClaim::InUse);
  first.reset();
  EXPECT_EQ(FlockHolders(dir / "BRIMOX1.DAT"), std::vector<pid_t>{});
  EXPECT_EQ(second.Claim(dir / "BRIMOX1.DAT", &why), NodeClaim::Claimed) << why;
}

TEST(NodeLock, WhatCannotBeLockedIsNamed) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
  dir.Write("real", "x");
  ASSERT_EQ(symlink((dir / "real").c_str(), (dir / "link").c_str()), 0);
  const struct {
    std::string path, why;
  } cases[] = {
      {dir / "missing", dir / "missing" + ": No such file or directory"},
      {dir / "fifo", dir / "fifo" + " is not a plain file"},
      {dir / "folder", dir / "folder" + " is not a plain file"},
      {dir / "link", dir / "link" + ": Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    NodeLock lock;
    std::string why;
    EXPECT_EQ(lock.Claim(c.path, &why), NodeClaim::Unavailable) << c.path;
    EXPECT_EQ(why, c.why);
  }
}

}  // namespace
