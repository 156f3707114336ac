#pragma once
// The caller's character set. The door's texts are CP437 throughout; a
// caller whose terminal reads UTF-8 gets each glyph as its UTF-8 form, and
// what such a terminal sends back is turned into CP437 keys. The local
// console, the watchers and every file keep CP437.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Line.h"

enum class Charset { Cp437, Utf8 };

// The door's environment names it: auto (the probe tells), cp437 or utf8.
inline constexpr char CharsetVariable[] = "PAWNSHOP_CHARSET";
enum class CharsetChoice { Auto, Cp437, Utf8 };
// Letter case aside; unset or any other value is auto.
CharsetChoice ParseCharsetChoice(const char* value);

// The door's bytes as UTF-8: every glyph byte turned into its character,
// the control bytes the screen acts on (BEL, BS, TAB, LF, FF, CR, ESC) and
// so every escape sequence left as they are.
std::string Cp437AsUtf8(std::string_view bytes);

// UTF-8 from the caller, a byte at a time: one key for each character, its
// CP437 byte; a character CP437 has no glyph for above ASCII, and any byte
// that is no part of well-formed UTF-8, gives none.
class Utf8Keys {
 public:
  std::optional<uint8_t> Take(uint8_t byte);

 private:
  int missing_ = 0;     // continuation bytes still to come
  char32_t value_ = 0;  // the character so far
  char32_t least_ = 0;  // the smallest value its length may carry
};

// The caller's line in the caller's character set. CP437 (the start, and
// until the probe has said otherwise) passes every byte as it is.
class CharsetLine : public Line {
 public:
  explicit CharsetLine(Line& line) : line_(line) {}

  void Use(Charset charset) { charset_ = charset; }
  Charset InUse() const { return charset_; }

  bool OpenPort(int port, int16_t& irqOrStatus, int dataBits, int parity, int32_t baudRate,
                int16_t flowControl, bool fossil) override {
    return line_.OpenPort(port, irqOrStatus, dataBits, parity, baudRate, flowControl, fossil);
  }
  void SetCarrierWatch(int mode) override { line_.SetCarrierWatch(mode); }
  int CharWaiting() override;
  uint8_t ReadChar() override;
  void WriteText(std::string_view bytes) override;
  void SetDtr(bool on) override { line_.SetDtr(on); }
  void ClosePort() override { line_.ClosePort(); }
  void Flush() override { line_.Flush(); }
  int ReadFd() const override { return line_.ReadFd(); }
  void SetCarrierLostHandler(std::function<void()> handler) override {
    line_.SetCarrierLostHandler(std::move(handler));
  }
  bool IsOpen() const override { return line_.IsOpen(); }
  std::string TakeWaiting(size_t limit) override;

 private:
  Line& line_;
  Charset charset_ = Charset::Cp437;
  Utf8Keys keys_;
  std::optional<uint8_t> key_;  // a whole character read, not yet taken
};
