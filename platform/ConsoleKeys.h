#pragma once
// The local keyboard as the door sees it: a byte, or byte 0 and a PC scan
// code for an extended key (F1 to F4 are 59 to 62).
#include <string>
#include <string_view>

// A curses key code (KEY_F(1), KEY_UP, ...); "" for keys the door has no use for.
std::string KeyForCursesCode(int code);

enum class EscapeMatch { Key, Prefix, None };
// Bytes that followed ESC, when curses did not know the sequence itself:
// xterm's ESC O P, the ESC [ 11 ~ family, the Linux console's ESC [ [ A.
EscapeMatch MatchEscapeSequence(std::string_view afterEscape, std::string& key);
