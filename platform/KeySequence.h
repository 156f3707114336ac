#pragma once
// Where a key's escape sequence ends, a byte at a time, for the caller's
// line and the sysop's keyboard alike. The escape parser's rules end most;
// terminals' keys go past them in a few places, which this reader knows:
// - SS3 (ESC O, or 0x8F) takes its key's last byte after it, with
//   parameters before it (ESC O P, ESC O 1 ; 2 P); so do VT52's keypad
//   (ESC ?) and the Linux console's F1 to F5 (ESC [ [ A), one byte only;
// - rxvt ends a shifted key at its intermediate (ESC [ 7 $);
// - VT52's arrows and PF keys are ESC A to D and ESC P to S; ESC and any
//   other byte is Alt and that key, and the byte stays a key.
// A byte that no key can continue (a control, DEL, text past ASCII, one the
// parser would ignore up to a final) ends the sequence and is a key itself.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/EscapeParser.h"

class KeySequenceReader : private EscapeSequenceHandler {
 public:
  // No key's sequence is longer; the bytes past it are not kept.
  static constexpr size_t MaxBytes = 16;

  enum class Step : uint8_t {
    Key,         // the byte is a key of its own (any sequence before it ended)
    InSequence,  // the byte is part of a sequence that goes on
    Finished,    // the byte ended a key's sequence: Bytes() holds it
  };

  explicit KeySequenceReader(C1 c1) : parser_(c1) {}

  Step Take(uint8_t byte);
  // The sequence in progress ends where it is: the rest did not come in time.
  void CutShort();
  bool InSequence() const { return !parser_.InGround() || tail_ != Tail::None; }
  // The sequence in progress, or the one just finished (its first MaxBytes).
  std::string_view Bytes() const { return {bytes_.data(), count_}; }
  void UseC1(C1 c1) { parser_.UseC1(c1); }

 private:
  // What the key still takes once the parser has ended a sequence.
  enum class Tail : uint8_t { None, Final, ParamsAndFinal };

  bool CanContinue(uint8_t byte) const;
  void Print(uint8_t byte) override;
  void Execute(uint8_t control) override;
  void Dispatch(const EscapeSequence& sequence) override;
  void Keep(uint8_t byte);

  EscapeParser parser_;
  Tail tail_ = Tail::None;
  Step step_ = Step::Key;
  std::array<char, MaxBytes> bytes_{};
  size_t count_ = 0;
};
