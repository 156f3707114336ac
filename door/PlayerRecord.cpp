/*
 * Converts a player record between its 236 raw bytes and named members. Decoding keeps the bytes
 * in Raw and fills the members from them; encoding starts from a copy of Raw and lays the members
 * over it, so a change made in Raw at a named field's offset is lost. Both directions walk the
 * same offset tables, which keeps them in step. The fields do not overlap, so the order in which
 * they are written does not matter.
 */
#include "door/PlayerRecord.h"

#include <algorithm>
#include <cmath>

#include "door/Text.h"
#include "platform/RuntimeError.h"

namespace {
using Raw = std::array<uint8_t, PlayerRecord::Size>;

// Texts are a length byte and a fixed area.
struct TextField {
  // Position of the length byte; the characters start one further on, so a text of width 20 at
  // offset 0 takes bytes 0 to 20.
  size_t Offset;
  size_t Width;
};
constexpr TextField kPlayerName{0, 20}, kCallerName{21, 50}, kWeaponName{82, 20},
    kArmourName{131, 20};
// The host game's own texts, not named here but written back in the same form.
constexpr TextField kCarriedTexts[] = {{173, 5}, {182, 25}};

// Low byte first: 0x2C, 0x01 gives 300, and 0xFE, 0xFF gives -2 through the signed cast.
int16_t GetInt16(const Raw& raw, size_t at) {
  return static_cast<int16_t>(raw[at] | raw[at + 1] << 8);
}
int32_t GetInt32(const Raw& raw, size_t at) {
  // The top byte is widened to unsigned before its shift, since a byte promotes to signed int and
  // 0x80 or more would reach the sign bit.
  uint32_t v = raw[at] | raw[at + 1] << 8 | raw[at + 2] << 16 | static_cast<uint32_t>(raw[at + 3]) << 24;
  return static_cast<int32_t>(v);
}
void PutInt16(Raw& raw, size_t at, int16_t value) {
  auto v = static_cast<uint16_t>(value);
  raw[at] = v & 0xFF;
  raw[at + 1] = v >> 8;
}
void PutInt32(Raw& raw, size_t at, int32_t value) {
  auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) raw[at + i] = (v >> (8 * i)) & 0xFF;
}
void PutByte(Raw& raw, size_t at, int16_t value) {
  if (value < 0 || value > 255) throw RuntimeError(ErrorNumber::InvalidArgument);
  raw[at] = static_cast<uint8_t>(value);
}

// A length byte beyond the area reads the whole area.
std::string GetText(const Raw& raw, TextField f) {
  size_t length = std::min<size_t>(raw[f.Offset], f.Width);
  std::string text(reinterpret_cast<const char*>(&raw[f.Offset + 1]), length);
  return PadText(text, f.Width);
}
void PutText(Raw& raw, TextField f, std::string_view text) {
  std::string area = PadText(text, f.Width);
  // The stored length leaves out trailing blanks, though the area is filled with them: "BOB" in a
  // width of 20 gets length 3 and 17 blanks. PadText has already cut the text to the area, so the
  // length fits a byte.
  raw[f.Offset] = static_cast<uint8_t>(TrimRight(area).size());
  std::copy(area.begin(), area.end(), raw.begin() + f.Offset + 1);
}
}  // namespace

std::string PadText(std::string_view text, size_t width) {
  std::string s(text.substr(0, std::min(text.size(), width)));
  s.resize(width, ' ');
  return s;
}

std::string TrimRight(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
}

namespace {
// The named fields, by kind; every byte between them is carried in Raw.
struct Int16Field {
  size_t Offset;
  int16_t PlayerRecord::*Member;
};
struct Int32Field {
  size_t Offset;
  int32_t PlayerRecord::*Member;
};
struct NamedText {
  TextField Field;
  std::string PlayerRecord::*Member;
};
// A field added to one of these tables is both read and written; its offset must match the file's
// layout.
constexpr NamedText kNamedTexts[] = {{kPlayerName, &PlayerRecord::PlayerName},
                                     {kCallerName, &PlayerRecord::CallerName},
                                     {kWeaponName, &PlayerRecord::WeaponName},
                                     {kArmourName, &PlayerRecord::ArmourName}};
constexpr Int16Field kInt16Fields[] = {
    {72, &PlayerRecord::HitPoints},     {78, &PlayerRecord::MaxHitPoints},
    {80, &PlayerRecord::WeaponNumber},  {105, &PlayerRecord::ForestFights},
    {107, &PlayerRecord::PlayerFights}, {117, &PlayerRecord::Defence},
    {119, &PlayerRecord::Strength},     {121, &PlayerRecord::Charm},
    {127, &PlayerRecord::Level},        {152, &PlayerRecord::ArmourNumber},
    {156, &PlayerRecord::Gems},         {180, &PlayerRecord::HsFlag}};
constexpr Int32Field kInt32Fields[] = {{109, &PlayerRecord::GoldOnHand},
                                       {113, &PlayerRecord::GoldInBank},
                                       {158, &PlayerRecord::Experience}};
constexpr size_t kDefeatCode = 154;  // the one named byte field
}  // namespace

PlayerRecord DecodePlayerRecord(std::string_view bytes) {
  if (bytes.empty()) throw RuntimeError(ErrorNumber::InvalidArgument);  // no length byte
  PlayerRecord r;
  // Raw starts as zeros, so a short input leaves its missing tail zero; bytes past 236 are
  // ignored.
  std::copy_n(bytes.begin(), std::min(bytes.size(), PlayerRecord::Size), r.Raw.begin());
  for (const NamedText& t : kNamedTexts) r.*t.Member = GetText(r.Raw, t.Field);
  for (const Int16Field& f : kInt16Fields) r.*f.Member = GetInt16(r.Raw, f.Offset);
  for (const Int32Field& f : kInt32Fields) r.*f.Member = GetInt32(r.Raw, f.Offset);
  r.DefeatCode = r.Raw[kDefeatCode];
  return r;
}

std::string EncodePlayerRecord(const PlayerRecord& r) {
  Raw raw = r.Raw;
  for (const NamedText& t : kNamedTexts) PutText(raw, t.Field, r.*t.Member);
  for (const Int16Field& f : kInt16Fields) PutInt16(raw, f.Offset, r.*f.Member);
  for (const Int32Field& f : kInt32Fields) PutInt32(raw, f.Offset, r.*f.Member);
  PutByte(raw, kDefeatCode, r.DefeatCode);
  // Reading and rewriting in place limits an overlong length byte to the width and blanks whatever
  // lay behind the text's end.
  for (TextField f : kCarriedTexts) PutText(raw, f, GetText(raw, f));
  return std::string(reinterpret_cast<const char*>(raw.data()), raw.size());
}

int64_t PlayerRecordCount(int64_t fileLength) {
  // Halves go to the even neighbour: 826 bytes (3.5 records) count as 4, but 590 bytes (2.5) count
  // as 2.
  return static_cast<int64_t>(std::nearbyint(static_cast<double>(fileLength) / PlayerRecord::Size));
}

bool PlayerNamesMatch(std::string_view dropName, std::string_view playerName) {
  return UpperCase(TrimRight(dropName)) == UpperCase(TrimRight(playerName));
}
