#pragma once
// The local keyboard as the door sees it: a byte, or byte 0 and a PC scan
// code for an extended key (F1 to F4 are 59 to 62).
#include <string>
#include <string_view>

// A curses key code (KEY_F(1), KEY_UP, ...); "" for keys the door has no use for.
std::string KeyForCursesCode(int code);

// A finished key sequence (ESC included, as KeySequenceReader ends it),
// when curses did not know it itself: xterm's ESC O P, the ESC [ 11 ~
// family, the Linux console's ESC [ [ A; "" for one the door has no use for.
std::string KeyForSequence(std::string_view sequence);
