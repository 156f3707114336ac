#include "term/EscapeSequenceFilter.h"

namespace {
constexpr uint8_t kEsc = 0x1b;
bool IsIntroducer(uint8_t b) { return b == '[' || b == 'O'; }
bool IsParameterOrIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x3f; }
bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7e; }
}  // namespace

bool EscapeSequenceFilter::Swallows(uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::AfterEsc;
    return true;
  }
  switch (state_) {
    case State::Text:
      return false;
    case State::AfterEsc:
      // ESC and anything else (an Alt key, a lone Esc): only the ESC goes.
      state_ = IsIntroducer(byte) ? State::InSequence : State::Text;
      return state_ == State::InSequence;
    case State::InSequence:
      if (IsParameterOrIntermediate(byte)) return true;
      state_ = State::Text;
      return IsFinal(byte);
  }
  return false;
}
