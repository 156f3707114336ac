#pragma once
// The sysop's console on Linux: the video memory drawn on a terminal with
// curses, and that terminal's keyboard. Local mode draws on the program's
// own terminal; a serial device's node on the controlling terminal when that
// is not the caller's line; a FOSSIL node there too only when the sysop asks
// for it (a BBS may run in the foreground of that terminal, with several
// nodes). Otherwise the console is headless (nothing is drawn, the video
// memory is still kept by its owner).
#include <array>
#include <cstdio>
#include <deque>
#include <string>

#include "platform/CellStyle.h"
#include "platform/Console.h"
#include "platform/ScreenRows.h"
#include "platform/VideoMemory.h"

struct screen;

class CursesConsole : public Console {
 public:
  // Set to 1, the sysop asks for the console on the controlling terminal
  // of a FOSSIL node.
  static constexpr const char* FossilConsoleVariable = "PAWNSHOP_CONSOLE";
  static bool FossilConsoleRequested();

  // translate: code page 437 to Unicode. inFd/outFd: the program's own
  // terminal (and, in remote mode, the caller's line). controllingTty: the
  // sysop's terminal in remote mode. fossilConsole: draw there in FOSSIL
  // mode too.
  CursesConsole(VideoMemory& video, GlyphTranslator translate, int inFd = 0, int outFd = 1,
                std::string controllingTty = "/dev/tty", bool fossilConsole = false);
  ~CursesConsole() override;
  CursesConsole(const CursesConsole&) = delete;
  CursesConsole& operator=(const CursesConsole&) = delete;

  using Console::Activate;
  void Activate(CallerLine line, const std::string& callerDevice) override;
  void Refresh() override;
  bool ReadKey(std::string& key) override;
  void Tone(int hertz, int milliseconds) override;
  int KeyFd() const override;
  void Restore() override;
  std::string WhyNoScreen() const override { return whyNoScreen_; }

  // True when a key is pending; keys that curses has already read from the
  // terminal are not seen by poll() on KeyFd.
  bool HasPendingKey();
  bool Headless() const { return screen_ == nullptr; }
  // A line of the program's own (a watcher's help) on the terminal's line
  // below the 25 rows; on a terminal without one it covers the top line
  // (the status line keeps the bottom one). Empty: none.
  void SetNote(std::string text);
  // The terminal's size in lines and columns; 0 x 0 when headless.
  void TerminalSize(int& lines, int& columns);

 private:
  bool OpenTerminal(int inFd, int outFd);
  void SetUpScreen();
  void DrawCell(int row, int column);
  void PlaceCursor();
  void DrawNote();
  void FetchKeys();
  void ReadEscapeSequence();
  void QueueWideChar(wchar_t wc);

  VideoMemory& video_;
  GlyphTranslator translate_;
  int inFd_, outFd_;
  std::string controllingTty_;
  bool fossilConsole_;
  bool activated_ = false;
  screen* screen_ = nullptr;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  int ttySlot_ = -1;
  bool colour_ = false, sixteen_ = false, utf8_ = false;
  std::array<uint8_t, sizeof(VideoMemory::Bytes)> shadow_{};
  bool shadowValid_ = false;
  ScreenRowsShown shown_;  // the screen rows on the terminal's lines
  int cursorState_ = -1;  // curs_set value in force
  std::deque<std::string> pending_;
  std::string note_;
  std::string whyNoScreen_;  // local mode only
};
