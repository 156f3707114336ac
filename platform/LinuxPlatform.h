#pragma once
// The services the door runs on, on Linux: the local clock, the serial-port
// kit over the host's line, the curses console over the video memory, and
// waits in poll() that a termination signal cuts short. The console is also
// offered on a socket in the door's folder once the door names it.
#include <poll.h>

#include "platform/ConsoleShare.h"
#include "platform/CursesConsole.h"
#include "platform/LinuxClock.h"
#include "platform/Platform.h"
#include "platform/SerialKit.h"
#include "platform/WatchedConsole.h"

class LinuxPlatform : public Platform {
 public:
  // translate: code page 437 to Unicode for the console. inFd/outFd: the
  // host's line in FOSSIL mode, and the program's own terminal.
  explicit LinuxPlatform(GlyphTranslator translate, int inFd = 0, int outFd = 1);
  ~LinuxPlatform() override;
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  Clock& GetClock() override { return clock_; }
  Line& GetLine() override { return kit_; }
  Console& GetConsole() override { return watched_; }
  VideoMemory& Video() override { return video_; }

  void Sleep(int milliseconds) override;
  InputReady WaitForInput(int milliseconds) override;
  bool TerminationRequested() override;
  std::string ShareConsole(const std::string& doorFolder, int node) override;
  void DescribeNode(std::string_view caller, int minutesLeft) override;
  ChatChannel* Chat() override { return share_.IsOpen() ? &share_ : nullptr; }
  NodeClaim ClaimNode(const std::string& configFile, std::string* why) override { return nodeLock_.Claim(configFile, why); }
  void TellOperator(std::string_view text) override;
  void LogToSystem(std::string_view message, int node) override;

  // Closes the line and gives both terminals back; also run by exit().
  void RestoreTerminals();

  SerialKit& Kit() { return kit_; }
  CursesConsole& LocalConsole() { return console_; }
  ConsoleShare& Share() { return share_; }

 private:
  void FlushAndDraw();
  // Polls the termination pipe, the share's sockets and `more` for up to
  // `milliseconds`, then serves the share; the poll's result.
  int PollWithShare(pollfd* more, int count, int milliseconds);

  int lineIn_, lineOut_;  // the host's line: never a place for the log's lines
  LinuxClock clock_;
  VideoMemory video_;
  SerialKit kit_;
  CursesConsole console_;
  ConsoleShare share_{video_};
  WatchedConsole watched_{console_, share_};
  NodeLock nodeLock_;
};
