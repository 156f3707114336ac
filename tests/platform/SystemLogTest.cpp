// The system log's datagram, and its way to a syslog socket of the test's
// own (named by PAWNSHOP_SYSLOG_SOCKET, as a test without root needs).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "FileText.h"
#include "TempDir.h"
#include "platform/SystemLog.h"

namespace {

TEST(SystemLog, DatagramIsTaggedWithProgramProcessAndNode) {
  std::string datagram = SystemLogDatagram("File access error #70", 3, 1234, 0);
  EXPECT_EQ(datagram.rfind("<11>", 0), 0u) << datagram;
  EXPECT_NE(datagram.find(" pawnshop[1234]: node 3: File access error #70"), std::string::npos) << datagram;
  EXPECT_EQ(datagram.find('\n'), std::string::npos);

  // A file name with line ends in it cannot forge a second entry; a long
  // text is cut to what syslog takes.
  std::string forged = SystemLogDatagram("a\r\nb\x1b[2J", 1, 1, 0);
  EXPECT_NE(forged.find("node 1: a??b?[2J"), std::string::npos) << forged;
  EXPECT_LE(SystemLogDatagram(std::string(5000, 'x'), 1, 1, 0).size(), 1024u);
}

TEST(SystemLog, GoesToTheSocketNamedInTheEnvironment) {
  TempDir dir;
  std::string path = dir / "log";
  int listener = socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  setenv(SystemLogSocketVariable, path.c_str(), 1);
  EXPECT_TRUE(WriteSystemLog("Carrier Lost!!, Terminating...", 2));
  char buffer[2048];
  ssize_t n = recv(listener, buffer, sizeof buffer, MSG_DONTWAIT);
  ASSERT_GT(n, 0);
  std::string got(buffer, static_cast<size_t>(n));
  EXPECT_NE(got.find("pawnshop[" + std::to_string(getpid()) + "]: node 2: Carrier Lost!!, Terminating..."),
            std::string::npos)
      << got;
  close(listener);

  // Nobody listening: no wait, no error, only false.
  EXPECT_FALSE(WriteSystemLog("lost", 2));
  unsetenv(SystemLogSocketVariable);
}

}  // namespace

namespace {

// Standard error on a pipe of the test's own for the length of one call.
struct CapturedStandardError {
  int pipeFds[2] = {-1, -1};
  int saved = -1;
  CapturedStandardError() {
    EXPECT_EQ(pipe(pipeFds), 0);
    saved = dup(STDERR_FILENO);
    dup2(pipeFds[1], STDERR_FILENO);
  }
  std::string Restore() {
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(pipeFds[1]);
    std::string got = testkit::ReadToEnd(pipeFds[0]);
    close(pipeFds[0]);
    return got;
  }
};

TEST(StandardErrorLog, TakesTheLineUnlessStandardErrorIsTheCallersLine) {
  int line[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);
  CapturedStandardError apart;
  bool written = WriteStandardErrorLog("File access error #70\r\n", 4, line[0], line[0]);
  EXPECT_TRUE(written);
  EXPECT_EQ(apart.Restore(), "pawnshop[" + std::to_string(getpid()) + "]: node 4: File access error #70??\n");

  // xinetd's way: the caller's socket on 0, 1 and 2.
  CapturedStandardError onTheLine;
  const int callersOut = dup(onTheLine.pipeFds[1]);
  written = WriteStandardErrorLog("File access error #70", 4, line[0], callersOut);
  close(callersOut);
  EXPECT_FALSE(written);
  EXPECT_EQ(onTheLine.Restore(), "");
  close(line[0]);
  close(line[1]);
}

}  // namespace
