// pawnshop-admin nodes and watch where no door runs; with running doors they
// are tested end to end in tests/e2e/WatchTest.cpp.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
// under a node's name and answers every connection as a door would, asking
// for the sysop's password. `report` gets, per connection, how many bytes the
// tool sent it. With `lock`, it holds that node's lock as a door run by that
// user does.
pid_t ServeAsAnotherUser(const std::string& path, int report, const std::string& lock = {}) {
  return ForkReadyChild([&](int ready) {
    if (!lock.empty() && flock(open(lock.c_str(), O_RDONLY), LOCK_EX | LOCK_NB) != 0) _exit(5);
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

struct OtherServer {
  const char* Name;
  const char* Node;
  bool HoldsTheLock;
  const char* Wording;  // after "node N: "
};

const OtherServer kOtherServers[] = {
    {"AnImpostor", "5", false, "/pawnshop-node5.sock is served by uid 65534"},
    {"ADoorOfAnotherUser", "1", true, "the door on it runs as uid 65534"},
};

class ServedByAnotherUser : public ::testing::TestWithParam<OtherServer> {};

// Neither is believed or sent anything; each is named for what it is.
TEST_P(ServedByAnotherUser, IsNeitherBelievedNorSentAnythingAndSaidForWhatItIs) {
  if (geteuid() != 0) GTEST_SKIP() << "serving a socket as another user needs root";
  const OtherServer& other = GetParam();
  DemoFolder d;
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  std::string node = other.Node;
  pid_t server = ServeAsAnotherUser(d.DoorDir + "/pawnshop-node" + node + ".sock", report[1],
                                    other.HoldsTheLock ? d.Config : "");
  ASSERT_GT(server, 0);
  close(report[1]);

  AdminResult nodes = d.Run({"nodes", d.DoorDir});
  AdminResult watch = d.Run({"watch", d.DoorDir, node});
  std::string sent;  // one report per connection
  pollfd p{report[0], POLLIN, 0};
  char byte;
  while (sent.size() < 2 && poll(&p, 1, 5000) > 0 && read(report[0], &byte, 1) == 1) sent += byte;
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  close(report[0]);

  EXPECT_EQ(nodes.Exit, 1);
  EXPECT_EQ(nodes.Out.find("Sysop"), std::string::npos) << nodes.Out;
  EXPECT_EQ(nodes.Out.find("running\n"), std::string::npos) << nodes.Out;
  const std::string said = "node " + node + ": " + (other.HoldsTheLock ? "" : d.DoorDir) + other.Wording;
  const std::string impostor = "an impostor, not believed";
  for (const AdminResult* r : {&nodes, &watch}) {
    EXPECT_NE(r->Err.find(said), std::string::npos) << r->Err;
    EXPECT_NE(r->Err.find("not believed"), std::string::npos) << r->Err;
    EXPECT_EQ(r->Err.find(impostor) != std::string::npos, !other.HoldsTheLock) << r->Err;
  }
  // Asking as another user would not help: it is not said.
  EXPECT_NE(nodes.Out.find("could not be asked (see above)\n"), std::string::npos) << nodes.Out;
  EXPECT_EQ(watch.Exit, 1);
  EXPECT_EQ(sent, std::string(2, '\0')) << "bytes sent to the server per connection";
}

INSTANTIATE_TEST_SUITE_P(Servers, ServedByAnotherUser, ::testing::ValuesIn(kOtherServers),
                         [](const ::testing::TestParamInfo<OtherServer>& info) { return info.param.Name; });

// nodes add: copies of node 1's configuration for a range, made with the
// umask's mode; nothing written over without --force, and then all at once.
TEST(NodesAddCommand, CopiesNodeOnesConfigurationForARange) {
  DemoFolder d;
  const std::string config = d.Read(d.Config);
  const mode_t mask = umask(002);
  AdminResult r = d.Run({"nodes", "add", d.DoorDir, "2-4"});
  umask(mask);
  ASSERT_EQ(r.Exit, 0) << r.Err;
  for (int node = 2; node <= 4; ++node) {
    const std::string path = d.DoorDir + "/BRIMOX" + std::to_string(node) + ".DAT";
    EXPECT_EQ(d.Read(path), config) << path;
    EXPECT_NE(r.Out.find("wrote  " + path + "  (a copy of BRIMOX1.DAT)"), std::string::npos) << r.Out;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u) << path;
  }
  // The door reads them: config check goes as far as the drop file, which
  // only VARN writes for node 3.
  AdminResult check = d.Run({"config", "check", d.DoorDir, "3"});
  EXPECT_NE(check.Out.find("ok       configuration " + d.DoorDir + "/BRIMOX3.DAT"), std::string::npos) << check.Out;
  EXPECT_NE(check.Out.find("INFO.3 is missing"), std::string::npos) << check.Out;
}

TEST(NodesAddCommand, WritesNothingOverWithoutForce) {
  DemoFolder d;
  const std::string config = d.Read(d.Config);
  d.Write(d.DoorDir + "/BRIMOX3.DAT", "the sysop's own\r\n");
  chmod((d.DoorDir + "/BRIMOX3.DAT").c_str(), 0640);
  auto before = d.Snapshot();
  AdminResult r = d.Run({"nodes", "add", d.DoorDir, "2-5"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("already holds BRIMOX3.DAT: nothing was written; --force writes over them"), std::string::npos)
      << r.Err;
  EXPECT_EQ(d.Snapshot(), before);

  r = d.Run({"nodes", "add", d.DoorDir, "2-5", "--force"});
  ASSERT_EQ(r.Exit, 0) << r.Err;
  EXPECT_EQ(d.Read(d.DoorDir + "/BRIMOX3.DAT"), config);
  struct stat st {};
  ASSERT_EQ(stat((d.DoorDir + "/BRIMOX3.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "a file written over keeps its mode";
  EXPECT_EQ(d.Read(d.DoorDir + "/BRIMOX5.DAT"), config);
}

TEST(NodesAddCommand, RefusesBadRangesAndABrokenSource) {
  DemoFolder d;
  const struct {
    std::vector<std::string> args;
    int exit;
    const char* says;
  } cases[] = {
      {{"nodes", "add", d.DoorDir, "5-3"}, 2, "runs backwards"},
      {{"nodes", "add", d.DoorDir, "2-100"}, 2, "the last node"},
      {{"nodes", "add", d.DoorDir, "x"}, 2, "the first node"},
      {{"nodes", "add", d.DoorDir, "2-3", "--from", "7"}, 1, "node 7's configuration"},
  };
  auto before = d.Snapshot();
  for (const auto& c : cases) {
    AdminResult r = d.Run(c.args);
    EXPECT_EQ(r.Exit, c.exit) << c.says;
    EXPECT_NE(r.Err.find(c.says), std::string::npos) << r.Err;
    EXPECT_EQ(d.Snapshot(), before) << c.says;
  }
  d.KeepLines(d.Config, 3);
  before = d.Snapshot();
  AdminResult r = d.Run({"nodes", "add", d.DoorDir, "2"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Err.find("cannot be copied"), std::string::npos) << r.Err;
  EXPECT_EQ(d.Snapshot(), before);
}

}  // namespace
