#pragma once
// The caller's record of the host game's player file: 236 bytes, decoded
// into named fields; every other byte is carried through unchanged.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct PlayerRecord {
  static constexpr size_t Size = 236;

  // Text fields hold exactly their width, padded with blanks.
  std::string PlayerName;    // text 20, offset 0
  std::string CallerName;    // text 50, offset 21
  int16_t HitPoints = 0;     // 72
  int16_t MaxHitPoints = 0;  // 78
  int16_t WeaponNumber = 0;  // 80
  std::string WeaponName{};  // text 20, 82
  int16_t ForestFights = 0;  // 105
  int16_t PlayerFights = 0;  // 107
  int32_t GoldOnHand = 0;    // 109
  int32_t GoldInBank = 0;    // 113
  int16_t Defence = 0;       // 117
  int16_t Strength = 0;      // 119
  int16_t Charm = 0;         // 121
  int16_t Level = 0;         // 127
  std::string ArmourName{};  // text 20, 131
  int16_t ArmourNumber = 0;  // 152
  int16_t DefeatCode = 0;    // byte, 154
  int16_t Gems = 0;          // 156
  int32_t Experience = 0;    // 158
  int16_t HsFlag = 0;        // 180

  // The record as read; the named fields are laid over it when encoding,
  // so the carried fields come back byte for byte. The three unnamed texts
  // (offsets 173, 182) are normalised like the named ones.
  std::array<uint8_t, Size> Raw{};
};

// Throws RuntimeError 5 when bytes is empty (no length byte to decode).
// Bytes missing at the end of a partial record read as zeros.
PlayerRecord DecodePlayerRecord(std::string_view bytes);
// Throws RuntimeError 5 for a byte field outside 0 to 255.
std::string EncodePlayerRecord(const PlayerRecord& record);

// Records in a player file of this length: a partial last record counts
// when at least half of it is there (3.5 rounds to the even 4).
int64_t PlayerRecordCount(int64_t fileLength);
// The drop file's name and the record's, compared as start-up does: without
// trailing blanks, letters in either case.
bool PlayerNamesMatch(std::string_view dropName, std::string_view playerName);

// Fixed-width text helpers shared by the record and the register.
std::string PadText(std::string_view text, size_t width);   // cut or pad with blanks
std::string TrimRight(std::string_view text);                 // remove trailing blanks
