#pragma once
// What a caller's terminal sends for its arrow, Home, End and function keys:
// ESC, then "[" or "O", parameter bytes and one final byte. None of it is
// a key of the shop; without this, an arrow typed into the bank's amount
// would add "[D" to it. Fed a byte at a time, so a sequence split over two
// reads is still known.
#include <cstdint>

class EscapeSequenceFilter {
 public:
  // True when the byte is part of an escape sequence (ESC itself included)
  // and is no key.
  bool Swallows(uint8_t byte);

 private:
  enum class State { Text, AfterEsc, InSequence };
  State state_ = State::Text;
};
