#include "platform/EscapeParser.h"

#include <algorithm>

namespace {

constexpr uint8_t kCan = 0x18, kSub = 0x1A, kEsc = 0x1B, kDel = 0x7F;
constexpr uint8_t kCsi8Bit = 0x9B, kSt8Bit = 0x9C;

// CAN, SUB and ESC are taken first, in every state.
bool IsControl(uint8_t b) { return b < 0x20; }
bool IsIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool IsParam(uint8_t b) { return (b >= '0' && b <= '9') || b == ';'; }
bool IsPrivateMarker(uint8_t b) { return b >= 0x3C && b <= 0x3F; }
bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

void EscapeSequence::Clear(Kind kind) {
  kind_ = kind;
  final_ = privateMarker_ = 0;
  tooManyIntermediates_ = false;
  intermediateCount_ = paramByteCount_ = 0;
}

void EscapeSequence::Collect(uint8_t intermediate) {
  if (intermediateCount_ < MaxIntermediates) intermediates_[intermediateCount_++] = static_cast<char>(intermediate);
  else tooManyIntermediates_ = true;
}

// Only the first parameter byte can be a private marker: the states see to it.
void EscapeSequence::ParamByte(uint8_t byte) {
  if (paramByteCount_ < MaxParamBytes) paramBytes_[paramByteCount_++] = static_cast<char>(byte);
  if (IsPrivateMarker(byte)) privateMarker_ = byte;
}

size_t EscapeSequence::ParamCount() const {
  const std::string_view bytes = ParamBytes().substr(privateMarker_ ? 1 : 0);
  if (bytes.empty()) return 0;
  return std::min<size_t>(MaxParams, 1 + static_cast<size_t>(std::count(bytes.begin(), bytes.end(), ';')));
}

int EscapeSequence::Param(size_t index, int missing) const {
  if (index >= ParamCount()) return missing;
  std::string_view bytes = ParamBytes().substr(privateMarker_ ? 1 : 0);
  for (size_t skipped = 0; skipped < index; ++skipped) bytes.remove_prefix(bytes.find(';') + 1);
  const std::string_view digits = bytes.substr(0, bytes.find(';'));
  if (digits.empty()) return missing;
  int value = 0;
  for (char digit : digits) value = std::min(value * 10 + (digit - '0'), MaxParamValue);
  return value;
}

size_t EscapeParser::PlainControlSequence(std::string_view bytes) {
  if (bytes.size() < 3 || bytes[0] != kEsc || bytes[1] != '[') return 0;
  const size_t end = std::min(bytes.size(), 2 + EscapeSequence::MaxParamBytes + 1);
  for (size_t i = 2; i < end; ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (IsFinal(byte)) return i + 1;
    if (!IsParam(byte)) return 0;
  }
  return 0;
}

void EscapeParser::Feed(std::string_view bytes, EscapeSequenceHandler& handler) {
  for (char c : bytes) Feed(static_cast<uint8_t>(c), handler);
}

void EscapeParser::Feed(uint8_t byte, EscapeSequenceHandler& handler) {
  if ((byte < 0x20 || byte >= 0x80) && Anywhere(byte, handler)) return;
  switch (state_) {
    case State::Ground: GroundByte(byte, handler); break;
    case State::Escape: EscapeByte(byte, handler); break;
    case State::EscapeIntermediate: EscapeIntermediateByte(byte, handler); break;
    case State::CsiEntry: CsiEntryByte(byte, handler); break;
    case State::CsiParam: CsiParamByte(byte, handler); break;
    case State::CsiIntermediate: CsiIntermediateByte(byte, handler); break;
    case State::CsiIgnore: CsiIgnoreByte(byte, handler); break;
  }
}

// What the diagram does from every state; true when it took the byte.
bool EscapeParser::Anywhere(uint8_t byte, EscapeSequenceHandler& handler) {
  if (byte == kCan || byte == kSub) {
    state_ = State::Ground;
    handler.Execute(byte);
    return true;
  }
  if (byte == kEsc) {
    Enter(State::Escape, EscapeSequence::Kind::Escape);
    return true;
  }
  if (byte < 0x80) return false;
  if (c1_ == C1::Controls && byte <= 0x9F) {
    if (byte == kCsi8Bit) {
      Enter(State::CsiEntry, EscapeSequence::Kind::Csi);
      return true;
    }
    state_ = State::Ground;
    if (byte != kSt8Bit) handler.Execute(byte);  // ST ends only strings, which we do not keep
    return true;
  }
  // Text past ASCII (CP437, UTF-8) is no part of a sequence: one in
  // progress ends there unfinished, and the byte is text.
  state_ = State::Ground;
  handler.Print(byte);
  return true;
}

void EscapeParser::GroundByte(uint8_t byte, EscapeSequenceHandler& handler) {
  if (IsControl(byte)) handler.Execute(byte);
  else handler.Print(byte);
}

void EscapeParser::EscapeByte(uint8_t byte, EscapeSequenceHandler& handler) {
  if (IsControl(byte)) {
    handler.Execute(byte);
  } else if (IsIntermediate(byte)) {
    sequence_.Collect(byte);
    state_ = State::EscapeIntermediate;
  } else if (byte == '[') {
    Enter(State::CsiEntry, EscapeSequence::Kind::Csi);
  } else if (byte != kDel) {
    Dispatch(byte, handler);
  }
}

void EscapeParser::EscapeIntermediateByte(uint8_t byte, EscapeSequenceHandler& handler) {
  if (IsControl(byte)) handler.Execute(byte);
  else if (IsIntermediate(byte)) sequence_.Collect(byte);
  else if (byte != kDel) Dispatch(byte, handler);
}

void EscapeParser::CsiEntryByte(uint8_t byte, EscapeSequenceHandler& handler) {
  if (IsControl(byte)) {
    handler.Execute(byte);
  } else if (IsParam(byte) || IsPrivateMarker(byte)) {
    sequence_.ParamByte(byte);
    state_ = State::CsiParam;
  } else {
    CsiParamByte(byte, handler);  // the rest as in a parameter
  }
}

void EscapeParser::CsiParamByte(uint8_t byte, EscapeSequenceHandler& handler) {
  if (IsControl(byte)) {
    handler.Execute(byte);
  } else if (IsParam(byte)) {
    sequence_.ParamByte(byte);
  } else if (byte == ':' || IsPrivateMarker(byte)) {
    state_ = State::CsiIgnore;
  } else if (IsIntermediate(byte)) {
    sequence_.Collect(byte);
    state_ = State::CsiIntermediate;
  } else if (IsFinal(byte)) {
    Dispatch(byte, handler);
  }
}

void EscapeParser::CsiIntermediateByte(uint8_t byte, EscapeSequenceHandler& handler) {
  if (IsControl(byte)) handler.Execute(byte);
  else if (IsIntermediate(byte)) sequence_.Collect(byte);
  else if (IsFinal(byte)) Dispatch(byte, handler);
  else if (byte != kDel) state_ = State::CsiIgnore;
}

void EscapeParser::CsiIgnoreByte(uint8_t byte, EscapeSequenceHandler& handler) {
  if (IsControl(byte)) handler.Execute(byte);
  else if (IsFinal(byte)) state_ = State::Ground;
}

void EscapeParser::Enter(State state, EscapeSequence::Kind kind) {
  state_ = state;
  sequence_.Clear(kind);
}

void EscapeParser::Dispatch(uint8_t final, EscapeSequenceHandler& handler) {
  state_ = State::Ground;
  sequence_.final_ = final;
  if (!sequence_.tooManyIntermediates_) handler.Dispatch(sequence_);
}
