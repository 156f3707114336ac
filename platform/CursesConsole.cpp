#include "platform/CursesConsole.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <curses.h>

#include "platform/ConsoleKeys.h"
#include "platform/KeySequence.h"
#include "platform/SameTerminal.h"
#include "platform/TtyModes.h"

namespace {

constexpr int kEscDelayMs = 25;

// Code page 437 glyphs need a UTF-8 character type; the rest of the
// program's locale is left alone.
bool UseUtf8Locale() {
  auto utf8 = [] { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; };
  if (setlocale(LC_CTYPE, "") && utf8()) return true;
  return setlocale(LC_CTYPE, "C.UTF-8") && utf8();
}

const char* Capability(const char* name) {
  char* value = tigetstr(name);
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

bool CanAddressCursor() { return Capability("cup") != nullptr; }

// The terminal type as the sysop set it, cut for a message.
std::string TermForMessage(const char* type) { return "TERM=" + std::string(type, strnlen(type, 40)); }

// Curses cannot hold a terminal of 32768 rows or columns (it refuses to
// start, and a resize to that size crashes it); the console needs 80 x 25.
// So curses is told the terminal's size, cut to these, through LINES and
// COLUMNS, which it prefers to the terminal's own report at start and at
// every resize; `resize` then applies a new size.
constexpr int kMaxRows = 300;
constexpr int kMaxColumns = 400;

void TellCursesTheSize(int fd, bool resize) {
  winsize size{};
  // A terminal that reports no size is taken as the console's own.
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) size = {25, 80, 0, 0};
  int rows = std::min<int>(size.ws_row, kMaxRows);
  int columns = std::min<int>(size.ws_col, kMaxColumns);
  setenv("LINES", std::to_string(rows).c_str(), 1);
  setenv("COLUMNS", std::to_string(columns).c_str(), 1);
  // A resize that changes the size queues one more KEY_RESIZE: that one finds it done.
  if (resize && (rows != LINES || columns != COLS)) resizeterm(rows, columns);
}

// What endwin() would send, for a way out that cannot call it (a crash).
std::string LeaveSequence() {
  std::string bytes;
  for (const char* name : {"sgr0", "cnorm", "rmcup"})
    if (const char* value = Capability(name)) bytes += value;
  // Padding ($<5>) is for tputs to turn into a delay, not for the terminal.
  for (size_t at; (at = bytes.find("$<")) != std::string::npos;) {
    size_t end = bytes.find('>', at);
    bytes.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
  }
  return bytes;
}

}  // namespace

// Curses keeps its screen set-up and colour-pair index until the process
// ends; under LeakSanitizer that is not ours to report.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:new_prescr\nleak:tsearch\nleak:libtinfo.so\nleak:libncursesw.so\n";
}

bool CursesConsole::FossilConsoleRequested() {
  const char* value = getenv(FossilConsoleVariable);
  return value && std::strcmp(value, "1") == 0;
}

CursesConsole::CursesConsole(VideoMemory& video, GlyphTranslator translate, int inFd, int outFd,
                             std::string controllingTty, bool fossilConsole)
    : video_(video), translate_(translate), inFd_(inFd), outFd_(outFd),
      controllingTty_(std::move(controllingTty)), fossilConsole_(fossilConsole) {}

CursesConsole::~CursesConsole() { Restore(); }

void CursesConsole::Activate(CallerLine line, const std::string& callerDevice) {
  if (activated_) return;
  activated_ = true;
  if (line == CallerLine::Local) {
    if (!isatty(inFd_) || !isatty(outFd_)) {
      whyNoScreen_ = "standard input and output are not a terminal";
    } else {
      OpenTerminal(inFd_, outFd_);
    }
    return;
  }
  // The BBS's own terminal is not ours to take unless the sysop says so.
  if (line == CallerLine::Fossil && !fossilConsole_) return;
  int tty = open(controllingTty_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;
  // The caller's line carries only what is sent to the caller. On a serial
  // device's node that line is the device; standard input and output are
  // then the sysop's terminal, as they are when it is started by hand.
  const bool callersLine = line == CallerLine::Direct
                               ? TerminalIsDevice(tty, callerDevice)
                               : SameTerminal(tty, inFd_) || SameTerminal(tty, outFd_);
  if (!callersLine) OpenTerminal(tty, tty);
  close(tty);
}

bool CursesConsole::OpenTerminal(int inFd, int outFd) {
  const char* type = getenv("TERM");
  if (!type || !*type) {
    whyNoScreen_ = "TERM is not set";
    return false;
  }
  int in = fcntl(inFd, F_DUPFD_CLOEXEC, 3);
  int out = fcntl(outFd, F_DUPFD_CLOEXEC, 3);
  in_ = in >= 0 ? fdopen(in, "r") : nullptr;
  out_ = out >= 0 ? fdopen(out, "w") : nullptr;
  if (in_ && out_) {
    ttySlot_ = SaveTtyState(out);
    utf8_ = UseUtf8Locale();
    TellCursesTheSize(out, false);
    screen_ = newterm(type, out_, in_);
  }
  if (!screen_) whyNoScreen_ = "the terminal type " + TermForMessage(type) + " is unknown";
  // A terminal that cannot place the cursor cannot show the screen.
  if (screen_ && !CanAddressCursor()) {
    endwin();
    delscreen(std::exchange(screen_, nullptr));
    whyNoScreen_ = "the terminal " + TermForMessage(type) + " cannot place the cursor";
  }
  if (!screen_) {
    Restore();
    return false;
  }
  whyNoScreen_.clear();
  SetTtyLeaveBytes(ttySlot_, LeaveSequence().c_str());
  SetUpScreen();
  return true;
}

void CursesConsole::SetUpScreen() {
  set_term(screen_);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  if (has_colors() && start_color() == OK) {
    sixteen_ = COLORS >= 16 && COLOR_PAIRS > PairsNeeded(true);
    colour_ = COLORS >= 8 && COLOR_PAIRS >= PairsNeeded(false);
  }
  if (colour_) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int attr = 0; attr < 0x80; ++attr) {
      CellStyle style = StyleForAttribute(static_cast<uint8_t>(attr), sixteen_);
      if (short pair = PairForStyle(style, sixteen_)) init_pair(pair, style.Foreground, style.Background);
    }
  }
  shadowValid_ = false;
  cursorState_ = -1;
}

void CursesConsole::DrawCell(int row, int column) {
  uint8_t ch = video_.CharAt(row, column);
  CellStyle style = StyleForAttribute(video_.AttrAt(row, column), sixteen_);
  char32_t glyph = GlyphForCharacter(ch, translate_);
  if (!utf8_ && glyph > 0x7E) glyph = U'?';
  attr_t attrs = A_NORMAL;
  if (style.Bold) attrs |= A_BOLD;
  if (style.Blink) attrs |= A_BLINK;
  if (!colour_ && style.Background != 0) attrs |= A_REVERSE;
  short pair = colour_ ? PairForStyle(style, sixteen_) : 0;
  wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
  cchar_t cell;
  setcchar(&cell, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, shown_.TerminalLine(row), column - 1, &cell);
}

void CursesConsole::PlaceCursor() {
  // A cursor on a row the terminal has no line for cannot be shown.
  int line = shown_.TerminalLine(video_.CursorRow);
  bool visible = video_.CursorShown && line >= 0;
  int wanted = visible ? 1 : 0;
  if (wanted != cursorState_ && curs_set(wanted) != ERR) cursorState_ = wanted;
  if (visible) wmove(stdscr, line, video_.CursorColumn - 1);
}

void CursesConsole::Refresh() {
  if (!screen_) return;
  set_term(screen_);
  if (ScreenRowsShown shown = RowsShownOn(getmaxy(stdscr)); shown != shown_) {
    shown_ = shown;
    shadowValid_ = false;  // every row moved to another line
  }
  for (int row = shown_.First; row < shown_.First + shown_.Count; ++row) {
    for (int column = 1; column <= VideoMemory::Columns; ++column) {
      int at = VideoMemory::Offset(row, column);
      if (shadowValid_ && shadow_[at] == video_.Bytes[at] && shadow_[at + 1] == video_.Bytes[at + 1]) continue;
      DrawCell(row, column);
    }
  }
  shadow_ = video_.Bytes;
  shadowValid_ = true;
  DrawNote();
  PlaceCursor();
  wrefresh(stdscr);
}

void CursesConsole::SetNote(std::string text) {
  note_ = std::move(text);
  shadowValid_ = false;  // the line it covered, if any, comes back
}

void CursesConsole::TerminalSize(int& lines, int& columns) {
  lines = columns = 0;
  if (!screen_) return;
  set_term(screen_);
  getmaxyx(stdscr, lines, columns);
}

void CursesConsole::DrawNote() {
  if (note_.empty()) return;
  int lines, columns;
  getmaxyx(stdscr, lines, columns);
  int line = lines > VideoMemory::Rows ? VideoMemory::Rows : 0;
  std::string text = note_.substr(0, static_cast<size_t>(std::max(columns, 0)));
  text.resize(static_cast<size_t>(std::max(columns, 0)), ' ');
  wattr_set(stdscr, A_REVERSE, 0, nullptr);
  mvwaddnstr(stdscr, line, 0, text.c_str(), columns);
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
}

void CursesConsole::QueueWideChar(wchar_t wc) {
  // wchar_t is signed on x86-64 and unsigned on arm64: compare as unsigned.
  if (static_cast<uint32_t>(wc) < 0x80) {
    pending_.push_back(std::string(1, static_cast<char>(wc)));
    return;
  }
  // A character typed on a UTF-8 terminal: its code page 437 byte, if any.
  for (int b = 0x80; b < 0x100 && translate_; ++b) {
    if (translate_(static_cast<uint8_t>(b)) == static_cast<char32_t>(wc)) {
      pending_.push_back(std::string(1, static_cast<char>(b)));
      return;
    }
  }
}

// ESC that curses did not turn into a key: the rest of a function key's
// sequence may follow unparsed (a terminal type that does not know it). A
// sequence that is no key of ours, finished or cut short, is no key at all;
// ESC alone is the Esc key.
void CursesConsole::ReadEscapeSequence() {
  KeySequenceReader keys(C1::Text);
  keys.Take(0x1b);
  wtimeout(stdscr, kEscDelayMs);
  wint_t wc;
  for (size_t read = 0; keys.InSequence() && read < KeySequenceReader::MaxBytes; ++read) {
    int r = wget_wch(stdscr, &wc);
    if (r == ERR) break;
    if (r == KEY_CODE_YES || wc >= 0x80) {  // not part of a sequence: keep it for later
      if (r == KEY_CODE_YES) ungetch(static_cast<int>(wc));
      else unget_wch(static_cast<wchar_t>(wc));
      break;
    }
    const KeySequenceReader::Step step = keys.Take(static_cast<uint8_t>(wc));
    if (step == KeySequenceReader::Step::Key) QueueWideChar(static_cast<wchar_t>(wc));
    std::string key = step == KeySequenceReader::Step::Finished ? KeyForSequence(keys.Bytes()) : "";
    if (!key.empty()) pending_.push_back(key);
  }
  nodelay(stdscr, TRUE);
  if (keys.InSequence() && keys.Bytes() == "\x1b") pending_.push_back("\x1b");
}

void CursesConsole::FetchKeys() {
  if (!screen_ || !pending_.empty()) return;
  set_term(screen_);
  wint_t wc;
  int r;
  while (pending_.empty() && (r = wget_wch(stdscr, &wc)) != ERR) {
    if (r == KEY_CODE_YES) {
      if (wc == KEY_RESIZE) {
        TellCursesTheSize(fileno(out_), true);
        shadowValid_ = false;  // redraw all at the next refresh
      }
      std::string key = KeyForCursesCode(static_cast<int>(wc));
      if (!key.empty()) pending_.push_back(key);
    } else if (wc == 0x1b) {
      ReadEscapeSequence();
    } else {
      QueueWideChar(static_cast<wchar_t>(wc));
    }
  }
}

bool CursesConsole::HasPendingKey() {
  FetchKeys();
  return !pending_.empty();
}

bool CursesConsole::ReadKey(std::string& key) {
  FetchKeys();
  if (pending_.empty()) return false;
  key = std::move(pending_.front());
  pending_.pop_front();
  return true;
}

void CursesConsole::Tone(int, int) {
  if (!screen_) return;
  set_term(screen_);
  beep();
}

int CursesConsole::KeyFd() const { return screen_ && in_ ? fileno(in_) : -1; }

void CursesConsole::Restore() {
  if (screen_) {
    set_term(screen_);
    endwin();
    delscreen(std::exchange(screen_, nullptr));
  }
  RestoreTtyState(std::exchange(ttySlot_, -1));
  if (in_) fclose(std::exchange(in_, nullptr));
  if (out_) fclose(std::exchange(out_, nullptr));
  pending_.clear();
}
