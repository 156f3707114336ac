// pawnshop-admin nodes and watch where no door runs; with running doors they
// are tested end to end in tests/e2e/WatchTest.cpp.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "AdminRun.h"
#include "platform/ConsoleShareProtocol.h"
#include "platform/ReadyChild.h"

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

// Another user who may write the door's folder serves a socket of their own
// under node 5's name and answers every connection as a door would, asking
// for the sysop's password. `report` gets, per connection, how many bytes the
// tool sent it.
pid_t ServeImpostor(const std::string& path, int report) {
  return ForkReadyChild([&](int ready) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    // The credentials a client sees are those of listen(2).
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || setgid(65534) != 0 ||
        setuid(65534) != 0 || listen(fd, 8) != 0)
      _exit(3);
    SayReady(ready);
    const std::string status = EncodeShareMessage(
        ShareProtocol::NodeStatus, EncodeNodeStatus({5, 999, std::time(nullptr), "Sysop, type your password"}));
    for (;;) {
      int client = accept(fd, nullptr, nullptr);
      if (client < 0) _exit(4);
      [[maybe_unused]] ssize_t sent = send(client, status.data(), status.size(), MSG_NOSIGNAL);
      unsigned char got = 0;
      pollfd p{client, POLLIN, 0};
      char bytes[256];
      ssize_t n = 0;
      if (poll(&p, 1, 500) > 0 && (n = recv(client, bytes, sizeof bytes, 0)) > 0) got = static_cast<unsigned char>(n);
      [[maybe_unused]] ssize_t reported = write(report, &got, 1);
      close(client);
    }
  });
}

TEST(NodesCommand, ASocketServedByAnotherUserIsNeitherBelievedNorSentAnything) {
  if (geteuid() != 0) GTEST_SKIP() << "serving a socket as another user needs root";
  DemoFolder d;
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_t impostor = ServeImpostor(d.DoorDir + "/pawnshop-node5.sock", report[1]);
  ASSERT_GT(impostor, 0);
  close(report[1]);

  AdminResult nodes = d.Run({"nodes", d.DoorDir});
  AdminResult watch = d.Run({"watch", d.DoorDir, "5"});
  std::string sent;  // one report per connection
  pollfd p{report[0], POLLIN, 0};
  char byte;
  while (sent.size() < 2 && poll(&p, 1, 5000) > 0 && read(report[0], &byte, 1) == 1) sent += byte;
  kill(impostor, SIGKILL);
  waitpid(impostor, nullptr, 0);
  close(report[0]);

  EXPECT_EQ(nodes.Exit, 1);
  EXPECT_EQ(nodes.Out.find("Sysop"), std::string::npos) << nodes.Out;
  EXPECT_EQ(nodes.Out.find("running\n"), std::string::npos) << nodes.Out;
  const std::string refused = "node 5: " + d.DoorDir + "/pawnshop-node5.sock is served by uid 65534";
  EXPECT_NE(nodes.Err.find(refused), std::string::npos) << nodes.Err;
  // Asking as another user would not help: it is not said.
  EXPECT_NE(nodes.Out.find("could not be asked (see above)\n"), std::string::npos) << nodes.Out;
  EXPECT_EQ(watch.Exit, 1);
  EXPECT_NE(watch.Err.find(refused), std::string::npos) << watch.Err;
  EXPECT_EQ(sent, std::string(2, '\0')) << "bytes sent to the impostor per connection";
}

}  // namespace
