/*
 * Turns the bytes of one key into a KeyPress, judging by the last byte alone; input longer than
 * one byte counts as an extended key.
 */
#include "term/KeyPress.h"

#include <cstdint>

namespace {
constexpr int kF1Scan = 59, kF10Scan = 68;
}

std::optional<KeyPress> KeyOfInput(std::string_view raw) {
  if (raw.empty()) return std::nullopt;
  auto last = static_cast<uint8_t>(raw.back());
  if (raw.size() != 1) {
    // Scan code 60 gives 60 - 59 + 1 = 2, so F2.
    if (last >= kF1Scan && last <= kF10Scan) return KeyPress::Function(last - kF1Scan + 1);
    return std::nullopt;
  }
  if (last >= ' ' && last <= 'z') return KeyPress::Character(static_cast<char>(last));
  if (last == 13) return KeyPress::Enter();
  // Most terminals' Backspace key sends DEL.
  if (last == 8 || last == 127) return KeyPress::Backspace();
  return std::nullopt;
}
