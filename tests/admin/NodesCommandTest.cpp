// pawnshop-admin nodes and watch where no door runs; with running doors they
// are tested end to end in tests/e2e/WatchTest.cpp.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "AdminRun.h"

namespace {

// What a killed door leaves: a socket file nobody listens on.
void LeaveDeadSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

TEST(NodesCommand, NoDoorRunningIsAnEmptyListNotAnError) {
  DemoFolder d;
  AdminResult r = d.Run({"nodes", d.DoorDir});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(r.Out, "no node is running in " + d.DoorDir + "\n");

  LeaveDeadSocket(d.DoorDir + "/pawnshop-node3.sock");
  r = d.Run({"nodes", d.DoorDir});
  EXPECT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(r.Out, "no node is running in " + d.DoorDir + "\n");
  EXPECT_TRUE(r.Err.empty()) << r.Err;

  r = d.Run({"nodes", d.Root + "/nowhere"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("nowhere"), std::string::npos) << r.Err;
}

TEST(WatchCommand, ANodeThatDoesNotRunIsSaidSo) {
  DemoFolder d;
  LeaveDeadSocket(d.DoorDir + "/pawnshop-node3.sock");
  // /N0 is a node the door takes, and offers its console as any other.
  for (const char* node : {"0", "1", "3"}) {
    AdminResult r = d.Run({"watch", d.DoorDir, node});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_NE(r.Err.find(std::string("node ") + node + " is not running"), std::string::npos) << r.Err;
  }
  AdminResult r = d.Run({"watch", d.DoorDir, "100"});
  EXPECT_EQ(r.Exit, 2) << r.Err;
}

}  // namespace
