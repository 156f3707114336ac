#pragma once
// Escape sequences a byte at a time, by the states of the DEC/ANSI parser
// diagram (vt100.net). The parser owns only its state and a few fixed
// buffers; what a finished sequence means is its handler's business. It sits
// in platform/ because the console's keys need it as much as the terminal
// does, and it makes no system call.
//
// No user needs control strings (OSC, DCS, SOS, PM, APC): ESC P, ], X, ^ and
// _ end as two-byte escapes (a VT52's PF1 is ESC P), and their 8-bit forms
// are plain C1 controls.
#include <array>
#include <cstdint>
#include <string_view>

// A finished sequence: ESC [intermediates] final, or CSI [parameters]
// [intermediates] final (CSI is ESC [, or the 8-bit 0x9B).
class EscapeSequence {
 public:
  // Named limits on hostile input: past them the rest is ignored, never a failure.
  static constexpr size_t MaxParams = 16;        // further parameters are dropped
  static constexpr int MaxParamValue = 65535;    // a larger number is held at it
  static constexpr size_t MaxIntermediates = 2;  // a sequence with more is ignored whole
  static constexpr size_t MaxParamBytes = 128;   // the parameter string kept; the rest ignored

  enum class Kind : uint8_t { Escape, Csi };

  Kind What() const { return kind_; }
  uint8_t Final() const { return final_; }
  std::string_view Intermediates() const { return {intermediates_.data(), intermediateCount_}; }
  // '<', '=', '>' or '?' as the first parameter byte; 0 for none.
  uint8_t PrivateMarker() const { return privateMarker_; }
  // The parameter bytes (digits, ';', the private marker) as they came.
  std::string_view ParamBytes() const { return {paramBytes_.data(), paramByteCount_}; }
  // Read from the parameter string when asked: most users never ask.
  size_t ParamCount() const;
  // Parameter `index` (from 0), or `missing` when it was empty or not given.
  int Param(size_t index, int missing) const;

 private:
  friend class EscapeParser;

  void Clear(Kind kind);
  void Collect(uint8_t intermediate);
  void ParamByte(uint8_t byte);

  Kind kind_ = Kind::Escape;
  uint8_t final_ = 0;
  uint8_t privateMarker_ = 0;
  bool tooManyIntermediates_ = false;
  std::array<char, MaxIntermediates> intermediates_{};
  size_t intermediateCount_ = 0;
  std::array<char, MaxParamBytes> paramBytes_{};
  size_t paramByteCount_ = 0;
};

// What the parser hands on; it owns none of it.
class EscapeSequenceHandler {
 public:
  virtual ~EscapeSequenceHandler() = default;
  // A byte outside any sequence that is not a control.
  virtual void Print(uint8_t byte) = 0;
  // A C0 control (and with C1::Controls an 8-bit one), where it came: a
  // control inside a sequence does not end it, as the diagram has it.
  virtual void Execute(uint8_t control) = 0;
  virtual void Dispatch(const EscapeSequence& sequence) = 0;
};

// Whether 0x80 to 0x9F are the 8-bit controls (CSI is 0x9B) or text, as in
// CP437 and in decoded UTF-8.
enum class C1 : uint8_t { Text, Controls };

class EscapeParser {
 public:
  // The diagram's states; the string states are left out (see above).
  enum class State : uint8_t {
    Ground,
    Escape,
    EscapeIntermediate,
    CsiEntry,
    CsiParam,
    CsiIntermediate,
    CsiIgnore,
  };

  explicit EscapeParser(C1 c1) : c1_(c1) {}

  // The handler is given with the bytes, so that the parser is a plain
  // value: its owner may be copied.
  void Feed(uint8_t byte, EscapeSequenceHandler& handler);
  void Feed(std::string_view bytes, EscapeSequenceHandler& handler);
  void UseC1(C1 c1) { c1_ = c1; }
  State Where() const { return state_; }
  bool InGround() const { return state_ == State::Ground; }
  // The sequence in progress goes no further and is not dispatched: its user
  // knows it was cut short.
  void Abandon() { state_ = State::Ground; }
  // The length of ESC [ digits-and-semicolons final at the front of `bytes`
  // (at most MaxParamBytes of them), which Feed from ground would dispatch
  // with those parameter bytes and no intermediates; 0 for anything else.
  static size_t PlainControlSequence(std::string_view bytes);

 private:
  bool Anywhere(uint8_t byte, EscapeSequenceHandler& handler);
  void GroundByte(uint8_t byte, EscapeSequenceHandler& handler);
  void EscapeByte(uint8_t byte, EscapeSequenceHandler& handler);
  void EscapeIntermediateByte(uint8_t byte, EscapeSequenceHandler& handler);
  void CsiEntryByte(uint8_t byte, EscapeSequenceHandler& handler);
  void CsiParamByte(uint8_t byte, EscapeSequenceHandler& handler);
  void CsiIntermediateByte(uint8_t byte, EscapeSequenceHandler& handler);
  void CsiIgnoreByte(uint8_t byte, EscapeSequenceHandler& handler);
  void Enter(State state, EscapeSequence::Kind kind);
  void Dispatch(uint8_t final, EscapeSequenceHandler& handler);

  C1 c1_;
  State state_ = State::Ground;
  EscapeSequence sequence_;
};
