#pragma once
// What a caller's terminal sends for its arrow, Home, End and function keys:
// an escape sequence. None of it is a key of the shop; without this, an
// arrow typed into the bank's amount would add "[D" to it. Fed a byte at a
// time, so a sequence split over two reads is still known; where a key's
// sequence ends is KeySequenceReader's to say. A sequence whose next byte
// comes late was cut short (Alt+[, a cursor report that lost its R): that
// byte is the next key, as a person types it.
#include <cstdint>

#include "platform/KeySequence.h"
#include "term/CallerCharset.h"

class EscapeSequenceFilter {
 public:
  // A terminal sends a key's bytes together; a person's next key comes later.
  static constexpr int64_t EscapeTimeMs = 100;

  // The line says whether 0x80 to 0x9F are 8-bit controls (CP437) or text
  // (UTF-8 decoded to CP437).
  explicit EscapeSequenceFilter(const CharsetLine& line) : line_(line) {}

  // True when the byte, read at `atMs` on the steady clock, is part of an
  // escape sequence (ESC itself included) and is no key.
  bool Swallows(uint8_t byte, int64_t atMs);

 private:
  const CharsetLine& line_;
  KeySequenceReader keys_{C1::Controls};
  int64_t lastMs_ = 0;
};
