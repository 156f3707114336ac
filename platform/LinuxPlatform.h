#pragma once
// The services the door runs on, on Linux: the local clock, the serial-port
// kit over the host's line, the curses console over the video memory, and
// waits in poll() that a termination signal cuts short.
#include "platform/CursesConsole.h"
#include "platform/LinuxClock.h"
#include "platform/Platform.h"
#include "platform/SerialKit.h"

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
  Console& GetConsole() override { return console_; }
  VideoMemory& Video() override { return video_; }

  void Sleep(int milliseconds) override;
  void WaitForInput(int milliseconds) override;
  bool TerminationRequested() override;

  // Closes the line and gives both terminals back; also run by exit().
  void RestoreTerminals();

  SerialKit& Kit() { return kit_; }
  CursesConsole& LocalConsole() { return console_; }

 private:
  void FlushAndDraw();

  LinuxClock clock_;
  VideoMemory video_;
  SerialKit kit_;
  CursesConsole console_;
};
