// A 236-byte record of the player file, whatever its bytes: decode, encode
// and decode again gives the same fields, a second encoding the same bytes,
// every text in its written form, every other byte as it was. Bytes past the
// record then play the shop: named fields are changed and written back.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "door/PlayerRecord.h"

namespace {
// One text in the record: a length byte at Offset, then Width characters, so it takes Width + 1
// bytes. {0, 20} covers bytes 0 to 20.
struct Text {
  size_t Offset, Width;
};
constexpr Text kTexts[] = {{0, 20}, {21, 50}, {82, 20}, {131, 20}, {173, 5}, {182, 25}};

bool InText(size_t at) {
  for (Text t : kTexts)
    if (at >= t.Offset && at <= t.Offset + t.Width) return true;
  return false;
}

// The bytes of the fields that the shop's changes below set.
bool Changed(size_t at) {
  // These ranges add up to 23 bytes: three 32-bit fields, five 16-bit ones and the single byte of
  // DefeatCode. The two changed names are left to InText. A newly changed field needs its bytes
  // added here.
  return (at >= 80 && at <= 81) || (at >= 109 && at <= 122) || (at >= 152 && at <= 154) ||
         (at >= 158 && at <= 161);
}

// Compares named fields only; bytes of the record without a name are checked one by one by the
// callers' loops.
bool SameFields(const PlayerRecord& a, const PlayerRecord& b) {
  return a.PlayerName == b.PlayerName && a.CallerName == b.CallerName && a.HitPoints == b.HitPoints &&
         a.MaxHitPoints == b.MaxHitPoints && a.WeaponNumber == b.WeaponNumber &&
         a.WeaponName == b.WeaponName && a.ForestFights == b.ForestFights &&
         a.PlayerFights == b.PlayerFights && a.GoldOnHand == b.GoldOnHand && a.GoldInBank == b.GoldInBank &&
         a.Defence == b.Defence && a.Strength == b.Strength && a.Charm == b.Charm && a.Level == b.Level &&
         a.ArmourName == b.ArmourName && a.ArmourNumber == b.ArmourNumber && a.DefeatCode == b.DefeatCode &&
         a.Gems == b.Gems && a.Experience == b.Experience && a.HsFlag == b.HsFlag;
}

// Reads little-endian values from the bytes after the record.
class Feed {
 public:
  Feed(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  // Past the end this gives 0, so a short input still fills every field.
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int16_t Int16() { return static_cast<int16_t>(Byte() | Byte() << 8); }
  // The mask stops a negative half from spreading its sign into the other: 0x8000 stays
  // 0x00008000, not 0xFFFF8000.
  int32_t Int32() { return static_cast<int32_t>(static_cast<uint32_t>(Int16() & 0xFFFF) | static_cast<uint32_t>(Int16()) << 16); }
  std::string Text() {
    // Lengths run from 0 to 63, so many texts are longer than the 20 characters a name can hold.
    size_t n = Byte() % 64;
    std::string s;
    while (n-- && More()) s += static_cast<char>(Byte());
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

void RequireWrittenForm(const std::string& bytes) {
  for (Text t : kTexts) {
    size_t length = static_cast<uint8_t>(bytes[t.Offset]);
    // Must come before the substr below, which throws when the length is past the area.
    Require(length <= t.Width, "length byte within the area");
    std::string_view area(bytes.data() + t.Offset + 1, t.Width);
    Require(area.substr(length).find_first_not_of(' ') == std::string_view::npos, "blanks behind the text");
    Require(length == 0 || area[length - 1] != ' ', "length without trailing blanks");
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (size == 0) {
    try {
      DecodePlayerRecord(input);
      Require(false, "an empty record has no length byte");
    } catch (const RuntimeError& e) {
      Require(e.Number == ErrorNumber::InvalidArgument, "error 5 for an empty record");
    }
    return 0;
  }
  // An input under 236 bytes is decoded as a short record.
  std::string_view recordBytes = input.substr(0, PlayerRecord::Size);
  PlayerRecord first = DecodePlayerRecord(recordBytes);
  std::string encoded = EncodePlayerRecord(first);
  Require(encoded.size() == PlayerRecord::Size, "236 bytes");
  RequireWrittenForm(encoded);
  PlayerRecord second = DecodePlayerRecord(encoded);
  Require(SameFields(first, second), "decode, encode, decode gives the same fields");
  // Compared with the first encoding, not the input, because encoding may tidy a text's length
  // byte and blanks.
  Require(EncodePlayerRecord(second) == encoded, "a second encoding gives the same bytes");
  for (size_t at = 0; at < PlayerRecord::Size; ++at) {
    if (InText(at)) continue;
    // Bytes a short record lacks must be encoded as 0: with 100 bytes of input, byte 110 is
    // expected to be 0.
    uint8_t was = at < recordBytes.size() ? static_cast<uint8_t>(recordBytes[at]) : 0;
    Require(static_cast<uint8_t>(encoded[at]) == was, "every byte outside the texts comes back");
  }

  if (size <= PlayerRecord::Size) return 0;
  // The shop's changes: any values, texts of any length.
  Feed feed(data + PlayerRecord::Size, size - PlayerRecord::Size);
  PlayerRecord changed = second;
  // The order of these reads fixes what each input byte means: 24 bytes of numbers, then the
  // weapon's length byte at input offset 260.
  changed.GoldOnHand = feed.Int32();
  changed.GoldInBank = feed.Int32();
  changed.Experience = feed.Int32();
  changed.Strength = feed.Int16();
  changed.Defence = feed.Int16();
  changed.Charm = feed.Int16();
  changed.WeaponNumber = feed.Int16();
  changed.ArmourNumber = feed.Int16();
  // Read as 16 bits though stored in one, so that values such as -1 or 256 reach the refusal.
  changed.DefeatCode = feed.Int16();
  changed.WeaponName = feed.Text();
  changed.ArmourName = feed.Text();
  try {
    std::string bytes = EncodePlayerRecord(changed);
    Require(changed.DefeatCode >= 0 && changed.DefeatCode <= 255, "a byte field out of range is refused");
    RequireWrittenForm(bytes);
    PlayerRecord back = DecodePlayerRecord(bytes);
    // Done only after encoding, so the encoder meets the raw lengths; decoded names come back 20
    // characters wide.
    changed.WeaponName = PadText(changed.WeaponName, 20);
    changed.ArmourName = PadText(changed.ArmourName, 20);
    Require(SameFields(changed, back), "the changed fields read back");
    for (size_t at = 0; at < PlayerRecord::Size; ++at)
      if (!InText(at) && !Changed(at)) Require(bytes[at] == encoded[at], "bytes of unchanged fields stay");
  } catch (const RuntimeError& e) {
    // An overlong name must not raise an error, so error 5 with DefeatCode in range also fails.
    Require(e.Number == ErrorNumber::InvalidArgument && (changed.DefeatCode < 0 || changed.DefeatCode > 255),
            "error 5 only for a byte field out of range");
  }
  return 0;
}
