// The caller's character set, with the one CP437 table the console draws
// from.
#include "term/CallerCharset.h"

#include <strings.h>

#include <algorithm>

#include "term/Cp437.h"
#include "term/LocalScreen.h"

namespace {

bool StaysAsItIs(uint8_t byte) { return (byte >= 0x20 && byte < 0x7F) || !LocalScreen::IsGlyph(byte); }

// Only the upper half: a character that stands for a control byte in the
// table (a smiling face is 01) would otherwise reach the door as that key.
std::optional<uint8_t> Cp437Glyph(char32_t c) {
  for (int byte = 0x80; byte <= 0xFF; ++byte)
    if (Cp437ToUnicode(static_cast<uint8_t>(byte)) == c) return static_cast<uint8_t>(byte);
  return std::nullopt;
}

}  // namespace

CharsetChoice ParseCharsetChoice(const char* value) {
  if (value && strcasecmp(value, "cp437") == 0) return CharsetChoice::Cp437;
  if (value && strcasecmp(value, "utf8") == 0) return CharsetChoice::Utf8;
  return CharsetChoice::Auto;
}

std::string Cp437AsUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (StaysAsItIs(byte)) out += c;
    else AppendUtf8(out, Cp437ToUnicode(byte));
  }
  return out;
}

std::optional<uint8_t> Utf8Keys::Take(uint8_t byte) {
  if (missing_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      value_ = value_ << 6 | (byte & 0x3F);
      if (--missing_ > 0) return std::nullopt;
      const bool wellFormed = value_ >= least_ && value_ <= 0x10FFFF && (value_ < 0xD800 || value_ > 0xDFFF);
      return wellFormed ? Cp437Glyph(value_) : std::nullopt;
    }
    missing_ = 0;  // cut short: the character is dropped, this byte starts afresh
  }
  if (byte < 0x80) return byte;
  if (byte >= 0xC2 && byte <= 0xDF) missing_ = 1, value_ = byte & 0x1F, least_ = 0x80;
  else if (byte >= 0xE0 && byte <= 0xEF) missing_ = 2, value_ = byte & 0x0F, least_ = 0x800;
  else if (byte >= 0xF0 && byte <= 0xF4) missing_ = 3, value_ = byte & 0x07, least_ = 0x10000;
  return std::nullopt;  // a lead byte, or one that never is part of UTF-8
}

int CharsetLine::CharWaiting() {
  if (charset_ == Charset::Cp437) return line_.CharWaiting();
  while (!key_ && line_.CharWaiting() != 0) key_ = keys_.Take(line_.ReadChar());
  return key_ ? 1 : 0;
}

uint8_t CharsetLine::ReadChar() {
  if (charset_ == Charset::Cp437) return line_.ReadChar();
  if (CharWaiting() == 0) return 0;
  const uint8_t key = *key_;
  key_.reset();
  return key;
}

void CharsetLine::WriteText(std::string_view bytes) {
  if (charset_ == Charset::Utf8) {
    for (char c : bytes)
      if (!StaysAsItIs(static_cast<uint8_t>(c))) return line_.WriteText(Cp437AsUtf8(bytes));
  }
  line_.WriteText(bytes);
}

// A character is one to four bytes: the line is read on until there are
// `limit` keys or it is found empty, so that fewer keys still mean an empty
// line. Bytes that make no key are read four times `limit` at most.
std::string CharsetLine::TakeWaiting(size_t limit) {
  if (charset_ == Charset::Cp437) return line_.TakeWaiting(limit);
  std::string keys;
  if (key_) keys += static_cast<char>(*key_), key_.reset();
  for (size_t bytesLeft = 4 * limit; keys.size() < limit && bytesLeft > 0;) {
    const size_t asked = std::min(limit - keys.size(), bytesLeft);
    const std::string bytes = line_.TakeWaiting(asked);
    bytesLeft -= bytes.size();
    for (char c : bytes)
      if (std::optional<uint8_t> key = keys_.Take(static_cast<uint8_t>(c))) keys += static_cast<char>(*key);
    if (bytes.size() < asked) break;
  }
  return keys;
}
