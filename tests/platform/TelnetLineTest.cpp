// The kit on the kinds of line a BBS hands over: a TCP connection speaks
// telnet; a Unix socket and a pipe carry every byte as it is.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <vector>

#include "LoopbackSocket.h"
#include "platform/SerialKit.h"

namespace {

// The bytes run from 0x00 up to 0xff, so the string has a NUL inside and ends in 0xff. The TCP
// test relies on that end: it builds the doubled form by appending a single 0xff.
std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// A hang-up or an error on the descriptor also makes poll return a positive count, so true only
// means that read will not block. The caller must still handle a read of 0 or less.
bool Readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0;
}

// What the caller's end receives until `want` bytes came or it stays quiet.
std::string ReadFrom(int fd, size_t want) {
  std::string got;
  char buf[4096];
  // Each round waits up to two seconds anew. One read may bring more than `want`, and the surplus
  // is returned as well, so bytes nobody expected make the caller's comparison fail.
  while (got.size() < want && Readable(fd, 2000)) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

void WriteTo(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The keys the kit has once the piece has arrived: one read per piece.
std::string KeysAfter(SerialKit& kit, int callerFd, const std::string& piece) {
  // An ASSERT inside WriteTo leaves only WriteTo. After a short write this function goes on and
  // the test is marked as failed.
  WriteTo(callerFd, piece);
  std::string keys;
  // Waiting on the kit's own descriptor first makes sure the piece has arrived, so an empty result
  // after it means the kit took the bytes and gave no key.
  if (!Readable(kit.ReadFd(), 2000)) return keys;
  while (kit.CharWaiting()) keys += static_cast<char>(kit.ReadChar());
  return keys;
}

bool OpenOn(SerialKit& kit) {
  int16_t status = 0;
  kit.OpenPort(1, status, 8, 0, 0, 0, true);
  return status == SerialKit::FossilReady;
}

}  // namespace

class TcpLineTest : public testing::TestWithParam<int> {};

TEST_P(TcpLineTest, NegotiationsSplitOverReadsNeverReachTheKeys) {
  LoopbackSocket socket;
  if (!socket.Connect(GetParam())) GTEST_SKIP() << "no loopback for this address family";
  SerialKit kit(socket.Door, socket.Door);
  ASSERT_TRUE(OpenOn(kit));
  EXPECT_TRUE(kit.Telnet());

  // A bank amount typed as 1, a window-size report cut in three, 2, Enter.
  const std::vector<std::pair<std::string, std::string>> pieces = {
      {"\xff\xfd", ""},  {"\x01", ""},
      {"1", "1"},        {std::string("\xff\xfa\x1f\0", 4), ""},
      {std::string("x\0(\xff", 4), ""}, {"\xf0" "2\r", "2\r"},
      {"\n", ""},
  };
  std::string keys;
  for (const auto& [piece, expected] : pieces) {
    std::string got = KeysAfter(kit, socket.Caller, piece);
    EXPECT_EQ(got, expected) << testing::PrintToString(piece);
    keys += got;
  }
  EXPECT_EQ(keys, "12\r");

  kit.Flush();
  // The door's offer (WILL ECHO, WILL SGA); the DO ECHO that agreed to it
  // is not answered, or its WILL would come before the bytes below.
  EXPECT_EQ(ReadFrom(socket.Caller, 6), "\xff\xfb\x01\xff\xfb\x03");
  kit.WriteText(AllBytes());
  kit.Flush();
  std::string doubled = AllBytes() + "\xff";
  EXPECT_EQ(ReadFrom(socket.Caller, doubled.size()), doubled);
  kit.ClosePort();
}

INSTANTIATE_TEST_SUITE_P(Families, TcpLineTest, testing::Values(AF_INET, AF_INET6),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == AF_INET ? std::string("IPv4") : std::string("IPv6");
                         });

TEST(RawLineTest, UnixSocketsAndPipesCarryTelnetBytesAsTheyAre) {
  // Telnet would take these as DO ECHO and a terminal-type request, and would shorten CR LF and CR
  // NUL. The final NUL is added as a string of its own because a literal would end at it.
  const std::string bytes = AllBytes() + "\xff\xfd\x01\xff\xfa\x18\xff\xf0\r\n\r" + std::string(1, '\0');
  int pair[2], in[2], out[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  struct Case {
    const char* Title;
    int DoorIn, DoorOut, CallerWrites, CallerReads;
  };
  // A Unix socket carries both directions on one descriptor. A pipe has one direction, so the door
  // reads from in[0] and writes to out[1], and the caller holds the other two ends.
  const Case cases[] = {
      {"Unix socket", pair[0], pair[0], pair[1], pair[1]},
      {"pipes", in[0], out[1], in[1], out[0]},
  };
  for (const Case& c : cases) {
    SerialKit kit(c.DoorIn, c.DoorOut);
    ASSERT_TRUE(OpenOn(kit)) << c.Title;
    EXPECT_FALSE(kit.Telnet()) << c.Title;
    WriteTo(c.CallerWrites, bytes);
    std::string keys;
    while (keys.size() < bytes.size() && Readable(kit.ReadFd(), 2000))
      while (kit.CharWaiting()) keys += static_cast<char>(kit.ReadChar());
    EXPECT_EQ(keys, bytes) << c.Title;
    kit.WriteText(bytes);
    kit.Flush();
    EXPECT_EQ(ReadFrom(c.CallerReads, bytes.size()), bytes) << c.Title;
    kit.ClosePort();
  }
  for (int fd : {pair[0], pair[1], in[0], in[1], out[0], out[1]}) close(fd);
}

// The sysop's word over the socket's type: a TCP connection the host has
// already negotiated carries every byte as it is with telnet off, and a
// Unix socket from a bridge that passes telnet on speaks it with telnet on.
TEST(TelnetChoiceLineTest, TheSettingDecidesOverTheSocketsType) {
  // A request, a subnegotiation, a doubled 255 and CR LF among keys.
  const std::string bytes = "a\xff\xfd\x01" "b\xff\xfa\x18\xff\xf0\xff\xff\r\n";
  struct Case {
    const char* Value;
    int Family;
    bool Telnet;
  };
  for (Case c : {Case{"off", AF_INET, false}, Case{"OFF", AF_INET6, false}, Case{"on", AF_UNIX, true}}) {
    int door = -1, caller = -1;
    LoopbackSocket tcp;
    int pair[2] = {-1, -1};
    if (c.Family == AF_UNIX) {
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
      door = pair[0], caller = pair[1];
    } else if (tcp.Connect(c.Family)) {
      door = tcp.Door, caller = tcp.Caller;
    } else {
      continue;  // no loopback for this family
    }
    SerialKit kit(door, door);
    kit.ChooseTelnet(ReadTelnetSetting(c.Value));
    ASSERT_TRUE(OpenOn(kit)) << c.Value;
    EXPECT_EQ(kit.Telnet(), c.Telnet) << c.Value;
    EXPECT_EQ(kit.OpenNote(), "") << c.Value;
    WriteTo(caller, bytes);
    const std::string expected = c.Telnet ? "ab\xff\r" : bytes;
    std::string keys;
    while (keys.size() < expected.size() && Readable(kit.ReadFd(), 2000))
      while (kit.CharWaiting()) keys += static_cast<char>(kit.ReadChar());
    EXPECT_EQ(keys, expected) << c.Value;
    kit.WriteText("\xff");
    kit.Flush();
    // With telnet: the door's offer (DO ECHO agreed to it: no answer), the 255 doubled.
    const std::string sent = c.Telnet ? "\xff\xfb\x01\xff\xfb\x03\xff\xff" : "\xff";
    EXPECT_EQ(ReadFrom(caller, sent.size() + 1), sent) << c.Value;
    kit.ClosePort();
    for (int fd : pair)
      if (fd >= 0) close(fd);
  }
}

TEST(TelnetChoiceLineTest, ReadingTheSetting) {
  const std::tuple<const char*, TelnetChoice, bool> table[] = {
      {nullptr, TelnetChoice::Auto, false}, {"", TelnetChoice::Auto, false},   {"Auto", TelnetChoice::Auto, false},
      {"on", TelnetChoice::On, false},      {"Off", TelnetChoice::Off, false}, {"no", TelnetChoice::Auto, true},
      {"off ", TelnetChoice::Auto, true},
  };
  for (auto [value, choice, problem] : table) {
    TelnetSetting setting = ReadTelnetSetting(value);
    EXPECT_EQ(setting.Choice, choice) << (value ? value : "unset");
    EXPECT_EQ(!setting.Problem.empty(), problem) << (value ? value : "unset");
  }
  EXPECT_EQ(ReadTelnetSetting("no").Problem, "PAWNSHOP_TELNET=no is none of auto, on, off: auto is used");
}
