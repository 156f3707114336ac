#include "platform/KeySequence.h"

namespace {

constexpr uint8_t kSs3EightBit = 0x8F;

bool IsIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool IsParamByte(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsVt52Key(uint8_t b) { return (b >= 'A' && b <= 'D') || (b >= 'P' && b <= 'S'); }

}  // namespace

KeySequenceReader::Step KeySequenceReader::Take(uint8_t byte) {
  if (InSequence() && !CanContinue(byte)) CutShort();
  if (!InSequence()) count_ = 0;
  Keep(byte);
  step_ = Step::InSequence;
  parser_.Feed(byte, *this);
  if (parser_.Where() == EscapeParser::State::CsiIntermediate) {
    parser_.Abandon();  // rxvt's shifted keys end here
    step_ = Step::Finished;
  }
  return step_;
}

void KeySequenceReader::CutShort() {
  parser_.Abandon();
  tail_ = Tail::None;
}

bool KeySequenceReader::CanContinue(uint8_t byte) const {
  if (byte < 0x20 || byte >= 0x7F) return false;
  switch (tail_) {
    case Tail::Final: return IsFinal(byte);
    case Tail::ParamsAndFinal: return IsParamByte(byte) || IsFinal(byte);
    case Tail::None: break;
  }
  switch (parser_.Where()) {
    case EscapeParser::State::Escape: return !IsIntermediate(byte);  // Alt and a blank or a sign
    case EscapeParser::State::CsiEntry: return byte != ':';
    case EscapeParser::State::CsiParam: return byte != ':' && (byte < 0x3C || byte > 0x3F);
    default: return true;
  }
}

// Outside a sequence, or the key's last bytes after one.
void KeySequenceReader::Print(uint8_t byte) {
  if (tail_ == Tail::None) {
    step_ = Step::Key;
  } else if (tail_ == Tail::ParamsAndFinal && IsParamByte(byte)) {
    step_ = Step::InSequence;
  } else {
    tail_ = Tail::None;
    step_ = Step::Finished;
  }
}

void KeySequenceReader::Execute(uint8_t control) {
  if (control == kSs3EightBit) {
    tail_ = Tail::ParamsAndFinal;
    step_ = Step::InSequence;
    return;
  }
  step_ = Step::Key;
}

void KeySequenceReader::Dispatch(const EscapeSequence& sequence) {
  const uint8_t final = sequence.Final();
  if (sequence.What() == EscapeSequence::Kind::Csi) {
    const bool linuxFunctionKey = final == '[' && sequence.ParamBytes().empty();
    tail_ = linuxFunctionKey ? Tail::Final : Tail::None;
    step_ = linuxFunctionKey ? Step::InSequence : Step::Finished;
  } else if (final == 'O' || final == '?') {
    tail_ = final == 'O' ? Tail::ParamsAndFinal : Tail::Final;
    step_ = Step::InSequence;
  } else {
    step_ = IsVt52Key(final) ? Step::Finished : Step::Key;
  }
}

void KeySequenceReader::Keep(uint8_t byte) {
  if (count_ < MaxBytes) bytes_[count_++] = static_cast<char>(byte);
}
