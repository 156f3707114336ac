/*
 * Turns a curses key code or a raw escape sequence into one local key. Both lookups search a small
 * constant table and keep no state, and both build extended keys the same way, so F1 comes out
 * alike whether or not curses recognised it.
 */
#include "platform/ConsoleKeys.h"

#include <curses.h>

namespace {

std::string Extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

struct Named {
  int code;
  int scan;
};

// PC scan codes of the keys beside F1 to F10.
constexpr Named kCursesKeys[] = {
    {KEY_F(11), 133}, {KEY_F(12), 134}, {KEY_HOME, 71}, {KEY_UP, 72},    {KEY_PPAGE, 73},
    {KEY_LEFT, 75},   {KEY_RIGHT, 77},  {KEY_END, 79},  {KEY_DOWN, 80},  {KEY_NPAGE, 81},
    {KEY_IC, 82},     {KEY_DC, 83},
};

struct Sequence {
  std::string_view bytes;  // after ESC
  int scan;
};

constexpr Sequence kSequences[] = {
    {"OP", 59},    {"OQ", 60},    {"OR", 61},    {"OS", 62},              // xterm, tmux
    {"[11~", 59},  {"[12~", 60},  {"[13~", 61},  {"[14~", 62},            // rxvt, old xterm
    {"[[A", 59},   {"[[B", 60},   {"[[C", 61},   {"[[D", 62}, {"[[E", 63},  // Linux console
    {"[15~", 63},  {"[17~", 64},  {"[18~", 65},  {"[19~", 66}, {"[20~", 67}, {"[21~", 68},
    {"[23~", 133}, {"[24~", 134},
    {"[A", 72},    {"[B", 80},    {"[C", 77},    {"[D", 75},  {"[H", 71},  {"[F", 79},
    {"OA", 72},    {"OB", 80},    {"OC", 77},    {"OD", 75},  {"OH", 71},  {"OF", 79},
    {"[1~", 71},   {"[2~", 82},   {"[3~", 83},   {"[4~", 79}, {"[5~", 73}, {"[6~", 81},
};

}  // namespace

std::string KeyForCursesCode(int code) {
  // KEY_F(n) is KEY_F(0) + n, so F1 gives 58 + 1 = 59 and F10 gives 68; F11 and F12 do not follow
  // on from these and sit in the table.
  if (code >= KEY_F(1) && code <= KEY_F(10)) return Extended(58 + code - KEY_F(0));
  if (code == KEY_BACKSPACE) return "\b";
  if (code == KEY_ENTER) return "\r";
  for (const Named& k : kCursesKeys)
    if (k.code == code) return Extended(k.scan);
  return {};
}

std::string KeyForSequence(std::string_view sequence) {
  if (!sequence.starts_with('\x1b')) return {};
  // The whole rest after ESC must match, so the table's order does not matter and a lone ESC finds
  // nothing.
  for (const Sequence& s : kSequences)
    if (s.bytes == sequence.substr(1)) return Extended(s.scan);
  return {};
}
