/*
 * Drives SerialKit from the caller's side of pseudo-terminals, pipes and socket pairs, checking
 * the bytes, terminal modes, descriptor flags and carrier events that result. A port opens in one
 * of two ways: over descriptors given to the constructor, with the answer left in OpenPort's
 * second argument, or on a device path, with success as the return value. Tests that count lost
 * carriers set the handler, open, set watch mode 2, and only then disturb the line. The far end is
 * closed or fed by the test itself, so each loss has one known cause.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>

#include <cstdio>
#include <functional>
#include <thread>

#include "PtyPair.h"
#include "platform/SerialKit.h"

namespace {

// If tcgetattr fails, the zeroed struct comes back, so a bad descriptor reads as a mode with no
// flags set.
termios ModeOf(int fd) {
  termios mode{};
  tcgetattr(fd, &mode);
  return mode;
}

// Compares the four flag words and the output speed; the control characters in c_cc are not part
// of the comparison.
bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string AllBytes() {
  std::string bytes;
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Reads from the kit until `want` bytes came or the line stays quiet.
std::string Receive(SerialKit& kit, size_t want) {
  std::string got;
  while (got.size() < want) {
    if (!kit.CharWaiting()) {
      pollfd p{kit.ReadFd(), POLLIN, 0};
      // ReadFd is -1 once there is nothing to wait on. Poll ignores a negative descriptor and
      // would sit out the full two seconds, so that case leaves at once. A hang-up also wakes
      // poll; the next CharWaiting then gets to notice it.
      if (p.fd < 0 || poll(&p, 1, 2000) <= 0) break;
      continue;
    }
    got += static_cast<char>(kit.ReadChar());
  }
  return got;
}

// FOSSIL mode with the carrier watched; each event counted in `lost`.
bool OpenWatched(SerialKit& kit, int& lost) {
  // The handler holds a reference to the caller's counter, which must outlive any operation that
  // can still raise the event.
  kit.SetCarrierLostHandler([&lost] { ++lost; });
  int16_t status = 0;
  kit.OpenPort(1, status, 8, 0, 0, 0, true);
  kit.SetCarrierWatch(2);
  return status == SerialKit::FossilReady;
}

}  // namespace

// Gives each test a fresh terminal and a kit that uses the slave for both input and output, with
// its port still closed.
class FossilKitTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(pty.slave, 0);
    // Taken before any port is opened, as the baseline that closing must bring back.
    cooked = ModeOf(pty.slave);
    kit.SetCarrierLostHandler([this] { ++carrierLost; });
  }
  // Opens without a carrier watch; a test that expects the event must call SetCarrierWatch(2)
  // itself.
  bool Open() {
    int16_t status = 0;
    kit.OpenPort(1, status, 8, 0, 0, 0, true);
    return status == SerialKit::FossilReady;
  }
  // Must stay declared before `kit`: the kit's initializer reads pty.slave, and reverse
  // destruction lets the kit's destructor restore the terminal while the descriptor is still open.
  PtyPair pty;
  termios cooked{};
  SerialKit kit{pty.slave, pty.slave};
  int carrierLost = 0;
};

TEST_F(FossilKitTest, OpensInRawModeAndClosingRestoresTheTerminal) {
  int flagsBefore = fcntl(pty.slave, F_GETFL);
  ASSERT_TRUE(Open());
  EXPECT_TRUE(kit.IsOpen());
  termios raw = ModeOf(pty.slave);
  // With any of these left on, the terminal would echo keys, hold them until Enter, or turn some
  // into signals instead of passing them on.
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  // Under this mask, CS8 alone means eight data bits and no parity.
  EXPECT_EQ(raw.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS8));
  // The host's description is shared with the BBS: never made non-blocking.
  EXPECT_EQ(fcntl(pty.slave, F_GETFL), flagsBefore);
  kit.ClosePort();
  EXPECT_FALSE(kit.IsOpen());
  EXPECT_TRUE(SameMode(ModeOf(pty.slave), cooked));
  EXPECT_EQ(fcntl(pty.slave, F_GETFL), flagsBefore);
  kit.ClosePort();  // twice is harmless
}

TEST_F(FossilKitTest, SeparateDescriptorsOfOneTerminalAreRestoredToo) {
  // dup shares the open file description, so a status flag set through either number would show in
  // F_GETFL on both.
  int out = dup(pty.slave);
  int flagsBefore = fcntl(out, F_GETFL);
  {
    SerialKit two(pty.slave, out);
    int16_t status = 0;
    two.OpenPort(1, status, 8, 0, 0, 0, true);
    EXPECT_EQ(status, SerialKit::FossilReady);
  }  // the destructor closes the port
  EXPECT_TRUE(SameMode(ModeOf(pty.slave), cooked));
  EXPECT_EQ(fcntl(out, F_GETFL), flagsBefore);
  close(out);
}

TEST(FossilKitAnswerTest, UnusableDescriptorsGiveAnotherAnswer) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Closing the duplicate leaves a number that names nothing. The test opens no descriptor
  // afterwards, since a new one could take that same number and make the line usable.
  int closedFd = dup(fds[0]);
  close(closedFd);
  const std::pair<int, int> lines[] = {
      {fds[1], fds[1]},      // input not readable
      {fds[0], fds[0]},      // output not writable
      {closedFd, fds[1]},    // no input at all
      {fds[0], closedFd},
  };
  for (auto [in, out] : lines) {
    SerialKit kit(in, out);
    int16_t status = 0;
    kit.OpenPort(1, status, 8, 0, 0, 0, true);
    EXPECT_NE(status, SerialKit::FossilReady) << in << " " << out;
    EXPECT_FALSE(kit.IsOpen());
  }
  // The same two pipe ends in their proper roles, which shows that the refusals above came from
  // the pairing and not from pipes as such.
  SerialKit pipes(fds[0], fds[1]);
  int16_t status = 0;
  pipes.OpenPort(1, status, 8, 0, 0, 0, true);
  EXPECT_EQ(status, SerialKit::FossilReady);  // a pipe pair is a usable line
  pipes.ClosePort();
  close(fds[0]);
  close(fds[1]);
}

TEST_F(FossilKitTest, EveryByteValuePassesBothWays) {
  ASSERT_TRUE(Open());
  // Sent only after the port is open: a terminal still in cooked mode would edit, translate and
  // echo bytes such as CR, Ctrl-C and backspace.
  pty.WriteMaster(AllBytes());
  EXPECT_EQ(Receive(kit, 256), AllBytes());
  kit.WriteText(AllBytes());
  kit.Flush();
  EXPECT_EQ(pty.ReadMaster(256), AllBytes());
}

TEST_F(FossilKitTest, OutputWaitsForFlushAndLeavesInOneWrite) {
  ASSERT_TRUE(Open());
  std::string screen;
  // Each row is 79 bytes (5 of escape prefix, a colour digit, 'm', 70 blocks, CR LF), so the
  // screen totals 24 * 79 = 1896 bytes and must stay below the threshold at which WriteText sends
  // by itself.
  for (int row = 1; row <= 24; ++row) {
    std::string piece = "\x1b[1;3" + std::to_string(row % 8) + "m" + std::string(70, '\xb1') + "\r\n";
    kit.WriteText(piece);
    screen += piece;
  }
  EXPECT_FALSE(pty.MasterReadable());
  EXPECT_EQ(kit.WriteCalls(), 0u);
  kit.Flush();
  EXPECT_EQ(kit.WriteCalls(), 1u);
  EXPECT_EQ(pty.ReadMaster(screen.size()), screen);
  kit.Flush();  // nothing left: no further write
  EXPECT_EQ(kit.WriteCalls(), 1u);
}

TEST_F(FossilKitTest, LargeOutputLeavesWithoutWaitingForFlush) {
  ASSERT_TRUE(Open());
  std::string got;
  // Reads in parallel because a terminal buffers only a limited amount; with no reader, a large
  // write could block the test.
  std::thread caller([&] { got = pty.ReadMaster(SerialKit::FlushThreshold, 5000); });
  std::string block(1000, 'x');
  size_t sent = 0;
  // Ends at the first multiple of 1000 that reaches the threshold. Flush is never called, so
  // whatever arrives was sent by WriteText alone.
  for (; sent < SerialKit::FlushThreshold; sent += block.size()) kit.WriteText(block);
  caller.join();
  EXPECT_EQ(got, std::string(sent, 'x'));
}

TEST_F(FossilKitTest, HangUpRaisesTheCarrierEventOnce) {
  ASSERT_TRUE(Open());
  kit.SetCarrierWatch(2);
  // A byte passed first shows that a live line raises no event under the watch.
  pty.WriteMaster("a");
  EXPECT_EQ(Receive(kit, 1), "a");
  EXPECT_EQ(carrierLost, 0);
  pty.CloseMaster();
  // Nothing runs in the background here: the loss comes to light when the kit next looks at the
  // line, and the handler has run by the time this call returns.
  EXPECT_EQ(kit.CharWaiting(), 0);
  EXPECT_EQ(carrierLost, 1);
  EXPECT_TRUE(kit.CarrierLost());
  EXPECT_EQ(kit.ReadFd(), -1);  // nothing left to wait on
  EXPECT_EQ(kit.CharWaiting(), 0);
  kit.WriteText("gone");
  kit.Flush();
  EXPECT_EQ(carrierLost, 1);
}

TEST_F(FossilKitTest, FailedWriteRaisesTheEventAtTheNextOperation) {
  ASSERT_TRUE(Open());
  kit.SetCarrierWatch(2);
  pty.CloseMaster();
  // One call fills the buffer to the threshold, tries to send and meets the closed master, so the
  // event is already counted when it returns. Later writes add no second one.
  kit.WriteText(std::string(SerialKit::FlushThreshold, 'x'));  // flushes, and fails
  EXPECT_EQ(carrierLost, 1);
  kit.WriteText("more");
  EXPECT_EQ(carrierLost, 1);
}

// The watch decides only whether the handler runs; the kit records the loss either way, as
// CarrierLost shows.
TEST_F(FossilKitTest, WithoutCarrierWatchALostLineIsOnlyQuiet) {
  ASSERT_TRUE(Open());
  pty.CloseMaster();
  EXPECT_EQ(kit.CharWaiting(), 0);
  kit.WriteText("x");
  kit.Flush();
  EXPECT_EQ(carrierLost, 0);
  EXPECT_TRUE(kit.CarrierLost());
}

TEST_F(FossilKitTest, HandlerRunsAfterTheOperationsOwnWork) {
  ASSERT_TRUE(Open());
  kit.SetCarrierWatch(2);
  bool closedInside = false;
  // Replaces the fixture's handler, hence its own count. It calls back into the kit, so the loss
  // must already be marked as reported when it runs; otherwise the WriteText inside would raise
  // the event again, without end.
  kit.SetCarrierLostHandler([&] {
    ++carrierLost;
    kit.WriteText("Carrier Lost!!, Terminating...");  // as the door's exit does
    kit.ClosePort();
    closedInside = !kit.IsOpen();
  });
  pty.CloseMaster();
  EXPECT_EQ(kit.CharWaiting(), 0);
  EXPECT_EQ(carrierLost, 1);
  EXPECT_TRUE(closedInside);
  EXPECT_FALSE(kit.IsOpen());
  EXPECT_EQ(kit.CharWaiting(), 0);
  EXPECT_EQ(carrierLost, 1);
}

TEST(FossilKitSignalTest, TerminationSignalCountsAsLostCarrierInWatchMode) {
  PtyPair pty;
  bool terminate = false;
  int lost = 0;
  // The third argument is a question the kit asks anew during its operations; capturing
  // `terminate` by reference lets the test change the answer later. The master stays open, so only
  // that answer can cause the loss.
  SerialKit kit(pty.slave, pty.slave, [&] { return terminate; });
  kit.SetCarrierLostHandler([&] { ++lost; });
  int16_t status = 0;
  kit.OpenPort(1, status, 8, 0, 0, 0, true);
  kit.SetCarrierWatch(2);
  EXPECT_EQ(kit.CharWaiting(), 0);
  EXPECT_EQ(lost, 0);
  terminate = true;
  kit.WriteText("x");
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(kit.CharWaiting(), 0);
  EXPECT_EQ(lost, 1);
}

TEST(PipeKitTest, ReaderGoneIsALostCarrierNotTheEndOfTheProcess) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  SerialKit kit(in[0], out[1]);
  int lost = 0;
  ASSERT_TRUE(OpenWatched(kit, lost));
  // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process, so
  // reaching the checks below is itself part of the test. The write end of `in` stays open,
  // leaving output as the only cause of the loss.
  close(out[0]);
  kit.WriteText("hello");
  kit.Flush();
  EXPECT_TRUE(kit.CarrierLost());
  kit.WriteText("again");
  EXPECT_EQ(lost, 1);
  kit.ClosePort();
  for (int fd : {in[0], in[1], out[1]}) close(fd);
}

// The line's descriptions are shared with the BBS: a flag set on them would
// outlive a killed door. Pipes and sockets pass bytes both ways all the same.
TEST(HostLineKitTest, PipesAndSocketsKeepTheirFlags) {
  int in[2], out[2], sock[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sock), 0);
  const std::pair<int, int> lines[] = {{in[0], out[1]}, {sock[0], sock[0]}};
  // Entry i is the far side of lines[i]: the test feeds the first descriptor and drains the
  // second.
  const std::pair<int, int> farEnds[] = {{in[1], out[0]}, {sock[1], sock[1]}};
  for (size_t i = 0; i < std::size(lines); ++i) {
    auto [readFd, writeFd] = lines[i];
    auto [feed, drain] = farEnds[i];
    int readFlags = fcntl(readFd, F_GETFL), writeFlags = fcntl(writeFd, F_GETFL);
    SerialKit kit(readFd, writeFd);
    int16_t status = 0;
    kit.OpenPort(1, status, 8, 0, 0, 0, true);
    ASSERT_EQ(status, SerialKit::FossilReady);
    EXPECT_EQ(fcntl(readFd, F_GETFL), readFlags) << i;
    EXPECT_EQ(fcntl(writeFd, F_GETFL), writeFlags) << i;
    // Nothing waiting: the read does not block.
    EXPECT_EQ(kit.CharWaiting(), 0) << i;
    ASSERT_EQ(write(feed, "k", 1), 1);
    // Allows up to 100 looks, 1 ms apart, for the byte to show before ReadChar is judged.
    for (int tries = 0; tries < 100 && kit.CharWaiting() == 0; ++tries) usleep(1000);
    EXPECT_EQ(kit.ReadChar(), 'k') << i;
    kit.WriteText("out");
    kit.Flush();
    char buf[8];
    EXPECT_EQ(read(drain, buf, sizeof buf), 3) << i;
    kit.ClosePort();
    EXPECT_EQ(fcntl(readFd, F_GETFL), readFlags) << i;
  }
  for (int fd : {in[0], in[1], out[0], out[1], sock[0], sock[1]}) close(fd);
}

// A quiet line is only quiet, whatever carries it; the other side gone is
// the end of it.
TEST(LineKindsKitTest, QuietIsNotGoneAndTheWriterGoneIs) {
  struct Kind {
    const char* name;
    bool socket;
  };
  for (Kind kind : {Kind{"pipe", false}, Kind{"socket", true}}) {
    SCOPED_TRACE(kind.name);
    int in[2], out[2];
    ASSERT_EQ(kind.socket ? socketpair(AF_UNIX, SOCK_STREAM, 0, in) : pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    // A pipe can be read only at index 0, while a socket pair works either way round, so this
    // choice suits both kinds.
    int reader = in[0], writer = in[1];
    SerialKit kit(reader, out[1]);
    int lost = 0;
    ASSERT_TRUE(OpenWatched(kit, lost));
    // Repeated looks at an empty line must not add up to a loss: no data yet and end of file are
    // different answers.
    for (int look = 0; look < 3; ++look) EXPECT_EQ(kit.CharWaiting(), 0);
    EXPECT_FALSE(kit.CarrierLost());
    ASSERT_EQ(write(writer, "ab", 2), 2);
    EXPECT_EQ(Receive(kit, 2), "ab");
    EXPECT_EQ(kit.CharWaiting(), 0);
    EXPECT_FALSE(kit.CarrierLost());
    // Closing the only writer turns an empty line into end of file. The reader of `out` stays
    // open, so the loss can come only from the input side.
    close(writer);
    EXPECT_EQ(kit.CharWaiting(), 0);
    EXPECT_TRUE(kit.CarrierLost());
    EXPECT_EQ(lost, 1);
    kit.ClosePort();
    for (int fd : {reader, out[0], out[1]}) close(fd);
  }
}

// Bytes that come after a key was read are type-ahead for the drain that
// follows, whatever came between: the line keeps no word of an earlier read.
TEST(TypeAheadKitTest, TheDrainReadsWhatCameAfterTheKey) {
  struct Case {
    const char* name;
    std::function<void(SerialKit&)> between;  // after the key read, the type-ahead there
  };
  const Case cases[] = {
      {"nothing between", [](SerialKit&) {}},
      {"a flush", [](SerialKit& kit) { kit.Flush(); }},
      {"output past the threshold", [](SerialKit& kit) { kit.WriteText(std::string(SerialKit::FlushThreshold, 'o')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    // Nobody reads out[0], so a blocking pipe could stall the threshold-sized write for ever if it
    // filled up.
    ASSERT_EQ(pipe2(out, O_NONBLOCK), 0);
    SerialKit kit(in[0], out[1]);
    int lost = 0;
    ASSERT_TRUE(OpenWatched(kit, lost));
    ASSERT_EQ(write(in[1], "k", 1), 1);
    ASSERT_EQ(kit.CharWaiting(), 1);
    EXPECT_EQ(kit.ReadChar(), 'k');
    // Written after the key was taken, so no earlier look at the line can have seen these two
    // bytes.
    ASSERT_EQ(write(in[1], "ta", 2), 2);
    c.between(kit);
    // The bound of 100 is a maximum: two bytes are waiting, and the call returns them without
    // holding out for more.
    EXPECT_EQ(kit.TakeWaiting(100), "ta");
    EXPECT_EQ(kit.CharWaiting(), 0);
    ASSERT_EQ(write(in[1], "n", 1), 1);
    EXPECT_EQ(kit.CharWaiting(), 1);  // and the look after the drain reads too
    EXPECT_EQ(kit.ReadChar(), 'n');
    EXPECT_EQ(lost, 0);
    kit.ClosePort();
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
  }
}

// A burst longer than one read: the drain reads on to its end, and stops
// short of its bound only at an empty line.
TEST(TypeAheadKitTest, TheDrainReadsABurstToItsEnd) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  SerialKit kit(in[0], out[1]);
  int lost = 0;
  ASSERT_TRUE(OpenWatched(kit, lost));
  const std::string burst(10000, 'b');
  // Fits a Linux pipe's usual 64 KiB capacity, so the write completes although nobody is reading
  // yet.
  ASSERT_EQ(write(in[1], burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));
  // The bound of 9999 leaves exactly one of the 10000 bytes behind, and the next call must find
  // it: nothing past the bound may be lost.
  EXPECT_EQ(kit.TakeWaiting(burst.size() - 1), burst.substr(1));
  EXPECT_EQ(kit.TakeWaiting(burst.size()), "b");
  EXPECT_EQ(lost, 0);
  kit.ClosePort();
  for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
}

// Descriptors alone do not make a line: until OpenPort succeeds the kit leaves them untouched. The
// terminal is therefore still in cooked mode and echoes "key" to the master, where "text" must not
// appear.
TEST(LocalKitTest, WithoutAPortNothingIsReadOrWritten) {
  PtyPair pty;
  SerialKit kit(pty.slave, pty.slave);
  pty.WriteMaster("key");
  kit.WriteText("text");
  kit.Flush();
  EXPECT_EQ(kit.CharWaiting(), 0);
  EXPECT_EQ(kit.ReadChar(), 0);
  EXPECT_EQ(kit.ReadFd(), -1);
  EXPECT_EQ(kit.WriteCalls(), 0u);
  EXPECT_EQ(pty.ReadMaster(100, 50), "key");  // only the terminal's own echo
}

TEST(SocketKitTest, DroppingDtrHangsUpASocketCaller) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  SerialKit kit(fds[0], fds[0]);
  int16_t status = 0;
  kit.OpenPort(1, status, 8, 0, 0, 0, true);
  ASSERT_EQ(status, SerialKit::FossilReady);
  kit.WriteText("bye");
  // No Flush comes before this, so dropping DTR has to send the pending "bye" ahead of the
  // hang-up. The far end must then read end of file even though the test closes fds[0] only later.
  kit.SetDtr(false);
  char buf[8];
  EXPECT_EQ(read(fds[1], buf, sizeof buf), 3);  // what was written still arrives
  EXPECT_EQ(read(fds[1], buf, sizeof buf), 0);  // then the caller's end sees the hang-up
  kit.ClosePort();
  close(fds[0]);
  close(fds[1]);
}

TEST(DirectKitTest, PortsNameTheSerialDevices) {
  // A port is either a number from 1 to 4 or the I/O base address of one of those ports. Anything
  // else, even 0x3F9 next to a known base, gives an empty name.
  const std::pair<int, const char*> table[] = {
      {1, "/dev/ttyS0"}, {2, "/dev/ttyS1"}, {3, "/dev/ttyS2"}, {4, "/dev/ttyS3"},
      {0x3F8, "/dev/ttyS0"}, {0x2F8, "/dev/ttyS1"}, {0x3E8, "/dev/ttyS2"}, {0x2E8, "/dev/ttyS3"},
      {0, ""}, {5, ""}, {0x3F9, ""}, {-1, ""},
  };
  for (auto [port, device] : table) EXPECT_EQ(SerialKit::DeviceForPort(port), device) << port;
  SerialKit kit;
  // With the last argument false, success is the return value, unlike the FOSSIL way, which
  // answers through this argument.
  int16_t irq = 4;
  EXPECT_FALSE(kit.OpenPort(7, irq, 8, 0, 38400, 0, false));
  EXPECT_FALSE(kit.IsOpen());
}

// Each refusal tells the log the device and the system's reason.
TEST(DirectKitTest, DevicesThatCannotBeSetUpAreRefusedWithTheReason) {
  // The first path fails to open at all; /dev/null opens but is refused because it is no terminal.
  const std::pair<const char*, const char*> table[] = {
      {"/nonexistent/ttyS9", "opening the serial device /nonexistent/ttyS9: No such file or directory"},
      {"/dev/null", "opening the serial device /dev/null: not a terminal"},
  };
  for (auto [device, note] : table) {
    SerialKit kit;
    EXPECT_FALSE(kit.OpenDevice(device, 38400, 0));
    EXPECT_FALSE(kit.IsOpen());
    EXPECT_EQ(kit.OpenNote(), note);
    // The same device reached through OpenPort must give the same note as OpenDevice did.
    kit.NameDevice(device);
    int16_t irq = 0;
    EXPECT_FALSE(kit.OpenPort(1, irq, 8, 0, 38400, 0, false));
    EXPECT_EQ(kit.OpenNote(), note);
  }
  SerialKit kit;
  int16_t irq = 0;
  EXPECT_FALSE(kit.OpenPort(7, irq, 8, 0, 38400, 0, false));
  EXPECT_EQ(kit.OpenNote(), "port 7 names no serial device (PAWNSHOP_SERIAL_DEVICE names one)");
}

// A named device serves whatever port the drop file gives.
TEST(DirectKitTest, TheNamedDeviceIsOpenedForAnyPort) {
  PtyPair pty;
  SerialKit kit;
  // Takes precedence over the port table: port 1 would otherwise mean /dev/ttyS0, and port 7 no
  // device at all.
  kit.NameDevice(pty.slaveName);
  for (int port : {1, 4, 7, 0x3F8}) EXPECT_EQ(kit.DeviceFor(port), pty.slaveName) << port;
  int16_t irq = 0;
  ASSERT_TRUE(kit.OpenPort(7, irq, 8, 0, 38400, 0, false));
  EXPECT_EQ(kit.OpenNote(), "");
  kit.WriteText("ok");
  kit.Flush();
  EXPECT_EQ(pty.ReadMaster(2), "ok");
  kit.ClosePort();
}

// Whether a pty keeps this speed at all: qemu-user passes no speed above
// 460800 on to the host, which then reads back 0.
static bool PtyKeepsSpeed(speed_t speed) {
  PtyPair pty;
  termios mode = ModeOf(pty.slave);
  cfsetospeed(&mode, speed);
  tcsetattr(pty.slave, TCSANOW, &mode);
  // Read back because tcsetattr reports success if it could make any of the requested changes, so
  // its result would not prove that the speed was kept.
  mode = ModeOf(pty.slave);
  return cfgetospeed(&mode) == speed;
}

TEST(DirectKitTest, SetsEightNoneOneTheNearestSpeedAndTheHandshake) {
  struct Case { int32_t baud; int16_t flow; speed_t speed; bool xon, rtscts; };
  // The nearest speed wins: 57000 is 600 away from 57600 but 18600 from 38400. Values off either
  // end are clamped, 10 to 50 and 2000000 to 921600. Flow works as two bits: 1 turns on XON/XOFF,
  // 2 turns on RTS/CTS, and 3 both.
  const Case cases[] = {
      {38400, 0, B38400, false, false}, {57000, 1, B57600, true, false},
      {2300, 2, B2400, false, true},    {115200, 3, B115200, true, true},
      {10, 0, B50, false, false},       {2000000, 0, B921600, false, false},
  };
  for (const Case& c : cases) {
    if (!PtyKeepsSpeed(c.speed)) {
      std::printf("speed of case %d not kept by this system's ptys: not checked\n", static_cast<int>(c.baud));
      continue;
    }
    PtyPair pty;
    termios before = ModeOf(pty.slave);
    SerialKit kit;
    ASSERT_TRUE(kit.OpenDevice(pty.slaveName, c.baud, c.flow)) << pty.slaveName;
    termios mode = ModeOf(pty.slave);
    EXPECT_EQ(cfgetospeed(&mode), c.speed) << c.baud;
    EXPECT_EQ(mode.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
    EXPECT_EQ((mode.c_iflag & IXON) != 0, c.xon) << c.flow;
    EXPECT_EQ((mode.c_cflag & CRTSCTS) != 0, c.rtscts) << c.flow;
    EXPECT_EQ(mode.c_lflag & (ECHO | ICANON), 0u);
    // Two bytes that a wrong input mode would alter: ICRNL turns CR into LF, and ISTRIP cuts 0xff
    // down to 0x7f.
    pty.WriteMaster("\r\xff");
    EXPECT_EQ(Receive(kit, 2), "\r\xff");
    kit.ClosePort();
    EXPECT_TRUE(SameMode(ModeOf(pty.slave), before));
  }
}

// A pty has no carrier line to query, so the loss has to be found from the hang-up on the
// descriptor itself.
TEST(DirectKitTest, HangUpOfADeviceWithoutModemLinesIsDetected) {
  PtyPair pty;
  SerialKit kit;
  int lost = 0;
  kit.SetCarrierLostHandler([&] { ++lost; });
  ASSERT_TRUE(kit.OpenDevice(pty.slaveName, 19200, 0));
  kit.SetCarrierWatch(2);
  kit.WriteText("hello");
  kit.Flush();
  EXPECT_EQ(pty.ReadMaster(5), "hello");
  pty.CloseMaster();
  EXPECT_EQ(kit.CharWaiting(), 0);
  EXPECT_EQ(lost, 1);
}
