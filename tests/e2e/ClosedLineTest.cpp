// A FOSSIL node started with its standard input and output closed has no
// caller's line: start-up must say so, not mistake its own pipe for the line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "DoorFixture.h"
#include "PtyProcess.h"

namespace {

TEST(ClosedLine, FossilWithoutStandardInputAndOutputIsAnInitializationError) {
  DoorFixture f;
  f.WriteConfig(1);
  f.WritePlayers({DoorFixture::MakePlayer("Bob", "Bob Caller")});
  DropFileSetup d;
  d.PlayerName = "Bob";
  f.WriteDropFile(d);

  std::string binary = PawnshopBinary();
  std::vector<std::string> args = f.Args(1);
  args.insert(args.begin(), binary);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(0);
    close(1);
    setsid();  // no controlling terminal either: nothing to fall back on
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 200 && done == 0; ++i) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the door waited on a line it does not have";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string log = f.ReadFile(f.DoorDir + "/BRIMOX.ERR");
  EXPECT_NE(log.find("Fossil Initialization error!!!, Terminating...\r\n"), std::string::npos) << log;
}

}  // namespace
