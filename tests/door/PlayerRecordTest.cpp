/*
 * Checks how a player record is laid out as bytes: records are encoded and decoded, and the result
 * is compared at fixed offsets, so a field that moves, changes width or swaps its byte order is
 * caught. Bytes that belong to no known field must survive a decode and encode unchanged, while
 * texts come back in a normal form, padded with blanks. Short input, a value too big for its byte,
 * the number of records in a file length and the matching of names are covered too. No state is
 * shared between the tests.
 */
#include "door/PlayerRecord.h"

#include <gtest/gtest.h>

#include <set>

#include "DoorTestSupport.h"
#include "platform/RuntimeError.h"

namespace {
using doortest::ErrorOf;

std::string Bytes(const PlayerRecord& r) { return EncodePlayerRecord(r); }
uint8_t At(const std::string& bytes, size_t offset) { return static_cast<uint8_t>(bytes[offset]); }

// Offsets of every byte that belongs to a named field or to a text.
std::set<size_t> DecodedBytes() {
  // A text takes one byte more than its characters, for the length byte in front: 21 bytes from 0
  // are the length at 0 and 20 characters at 1 to 20. The gaps, such as 74 to 77 and 208 onwards,
  // are the bytes that must be carried through untouched.
  std::set<size_t> s;
  auto range = [&](size_t from, size_t size) {
    for (size_t i = from; i < from + size; ++i) s.insert(i);
  };
  range(0, 21), range(21, 51), range(72, 2), range(78, 2), range(80, 2), range(82, 21);
  range(105, 2), range(107, 2), range(109, 4), range(113, 4), range(117, 2), range(119, 2);
  range(121, 2), range(127, 2), range(131, 21), range(152, 2), range(154, 1), range(156, 2);
  range(158, 4), range(173, 6), range(180, 2), range(182, 26);
  return s;
}

TEST(PlayerRecord, CarriedFieldsComeBackByteForByte) {
  std::string original(PlayerRecord::Size, '\0');
  // 13 is odd, so the values do not repeat within 256 bytes and a carried byte written at a wrong
  // offset shows up.
  for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<char>(i * 13 + 1);
  PlayerRecord r = DecodePlayerRecord(original);
  r.GoldOnHand += 100;
  r.Strength = 77;
  r.WeaponName = PadText("Sword", 20);
  std::string written = Bytes(r);
  ASSERT_EQ(written.size(), PlayerRecord::Size);
  std::set<size_t> decoded = DecodedBytes();
  for (size_t i = 0; i < PlayerRecord::Size; ++i) {
    // Edited fields and normalised texts may rightly differ from the original, so they are left
    // out of the comparison.
    if (decoded.count(i)) continue;
    EXPECT_EQ(At(written, i), At(original, i)) << "offset " << i;
  }
}

TEST(PlayerRecord, NamedFieldsAtTheirOffsetsLittleEndian) {
  PlayerRecord r = DoorFixture::MakePlayer("Bob", "Bob the Caller");
  struct Int16Case {
    int16_t PlayerRecord::*member;
    size_t offset;
  } int16s[] = {{&PlayerRecord::HitPoints, 72},    {&PlayerRecord::MaxHitPoints, 78},
                {&PlayerRecord::WeaponNumber, 80}, {&PlayerRecord::ForestFights, 105},
                {&PlayerRecord::PlayerFights, 107}, {&PlayerRecord::Defence, 117},
                {&PlayerRecord::Strength, 119},    {&PlayerRecord::Charm, 121},
                {&PlayerRecord::Level, 127},       {&PlayerRecord::ArmourNumber, 152},
                {&PlayerRecord::Gems, 156},        {&PlayerRecord::HsFlag, 180}};
  for (const Int16Case& c : int16s) {
    // A fresh copy for each case keeps one field's edit out of the next. The negative value checks
    // the sign, and 0x1234, whose two bytes differ, checks the order: 34 first, then 12.
    PlayerRecord copy = r;
    copy.*c.member = -2;  // FE FF
    std::string b = Bytes(copy);
    EXPECT_EQ(At(b, c.offset), 0xFE) << c.offset;
    EXPECT_EQ(At(b, c.offset + 1), 0xFF) << c.offset;
    copy.*c.member = 0x1234;
    b = Bytes(copy);
    EXPECT_EQ(At(b, c.offset), 0x34) << c.offset;
    EXPECT_EQ(At(b, c.offset + 1), 0x12) << c.offset;
    EXPECT_EQ(DecodePlayerRecord(b).*c.member, 0x1234) << c.offset;
  }
  struct Int32Case {
    int32_t PlayerRecord::*member;
    size_t offset;
  } int32s[] = {{&PlayerRecord::GoldOnHand, 109}, {&PlayerRecord::GoldInBank, 113}, {&PlayerRecord::Experience, 158}};
  for (const Int32Case& c : int32s) {
    PlayerRecord copy = r;
    // The largest value has its one different byte, 7F, at the high end, so it must come last of
    // the four.
    copy.*c.member = 2147483647;
    std::string b = Bytes(copy);
    EXPECT_EQ(b.substr(c.offset, 4), std::string("\xFF\xFF\xFF\x7F", 4)) << c.offset;
    copy.*c.member = -1;
    b = Bytes(copy);
    EXPECT_EQ(b.substr(c.offset, 4), std::string("\xFF\xFF\xFF\xFF", 4)) << c.offset;
    EXPECT_EQ(DecodePlayerRecord(b).*c.member, -1);
  }
  r.DefeatCode = 5;
  EXPECT_EQ(At(Bytes(r), 154), 5);
  EXPECT_EQ(DecodePlayerRecord(Bytes(r)).DefeatCode, 5);
}

TEST(PlayerRecord, TextsAreNormalisedWhenWritten) {
  // The filler x stands in every byte not set below, so whatever is left over behind a text can be
  // told from a blank.
  std::string raw(PlayerRecord::Size, 'x');
  // PlayerName: length byte 3, "Bob", then junk that is not blanks.
  raw[0] = 3;
  raw.replace(1, 3, "Bob");
  // WeaponName: length byte 25 reads the whole 20-character area.
  raw[82] = 25;
  raw.replace(83, 20, "Long Sword of Kings ");
  // The carried text of 5 at 173: length 2; of 25 at 182: length 0.
  raw[173] = 2;
  raw[182] = 0;
  PlayerRecord r = DecodePlayerRecord(raw);
  EXPECT_EQ(r.PlayerName, PadText("Bob", 20));
  EXPECT_EQ(r.WeaponName, "Long Sword of Kings ");
  std::string b = Bytes(r);
  EXPECT_EQ(At(b, 0), 3);
  EXPECT_EQ(b.substr(1, 20), "Bob" + std::string(17, ' '));
  EXPECT_EQ(At(b, 82), 19);  // without the trailing blank, at most 20
  EXPECT_EQ(b.substr(83, 20), "Long Sword of Kings ");
  EXPECT_EQ(At(b, 173), 2);
  // Length 2 keeps two of the filler characters; the three behind them become blanks instead of
  // being written back.
  EXPECT_EQ(b.substr(174, 5), "xx   ");
  EXPECT_EQ(At(b, 182), 0);
  EXPECT_EQ(b.substr(183, 25), std::string(25, ' '));
}

TEST(PlayerRecord, TextsLongerThanTheirFieldAreCut) {
  PlayerRecord r = DoorFixture::MakePlayer("Bob", "Caller");
  r.WeaponName = "A weapon name that is far too long";
  std::string b = Bytes(r);
  EXPECT_EQ(At(b, 82), 20);
  EXPECT_EQ(b.substr(83, 20), "A weapon name that i");
}

TEST(PlayerRecord, ByteFieldOutOfRangeIsError5) {
  PlayerRecord r = DoorFixture::MakePlayer("Bob", "Caller");
  // The member can hold more than its single byte on disk. Encoding has to raise the error, as 256
  // cut to one byte would quietly become 0; 255 is the largest value that passes.
  for (int16_t bad : {-1, 256, 300}) {
    r.DefeatCode = bad;
    EXPECT_EQ(ErrorOf([&] { Bytes(r); }), ErrorNumber::InvalidArgument) << bad;
  }
  r.DefeatCode = 255;
  EXPECT_EQ(ErrorOf([&] { Bytes(r); }), 0);
}

TEST(PlayerRecord, NothingReadIsError5) {
  // Empty input is an error, unlike a record that is merely cut short, which the next test
  // decodes.
  EXPECT_EQ(ErrorOf([] { DecodePlayerRecord(""); }), ErrorNumber::InvalidArgument);
}

TEST(PlayerRecord, PartialRecordReadsZerosForTheMissingBytes) {
  std::string full = Bytes(DoorFixture::MakePlayer("Bob", "Caller"));
  // 118 bytes end at offset 117, in the middle of the two-byte Defence at 117 and 118, so the cut
  // falls inside a field as well as between fields.
  PlayerRecord part = DecodePlayerRecord(full.substr(0, 118));
  EXPECT_EQ(part.PlayerName, PadText("Bob", 20));
  EXPECT_EQ(part.GoldOnHand, 10000);  // 109..112 present
  EXPECT_EQ(part.Experience, 0);     // 158.. missing
  EXPECT_EQ(part.Raw[200], 0);
  EXPECT_EQ(Bytes(part).size(), PlayerRecord::Size);
}

TEST(TextHelpers, PadAndTrim) {
  EXPECT_EQ(PadText("ab", 4), "ab  ");
  EXPECT_EQ(PadText("abcdef", 4), "abcd");
  EXPECT_EQ(TrimRight("ab  "), "ab");
  EXPECT_EQ(TrimRight("  "), "");
  EXPECT_EQ(TrimRight(" a b "), " a b");
}

}  // namespace

// The length is divided by 236 and rounded to the nearest whole number, an exact half going to the
// even one. So 825 bytes (3.496) give 3 and 826 (3.5) give 4, but a lone 118 bytes (0.5) give 0
// and need one byte more to count.
TEST(PlayerRecordCountTest, APartialLastRecordCountsWhenHalfOfItIsThere) {
  struct Case {
    int64_t Length;
    int64_t Records;
  } cases[] = {{0, 0}, {236, 1}, {3 * 236 + 117, 3}, {3 * 236 + 118, 4}, {3 * 236 + 119, 4},
               {118, 0}, {119, 1}, {354, 2}};  // 1.5 rounds to the even 2; 0.5 to 0
  for (const Case& c : cases) EXPECT_EQ(PlayerRecordCount(c.Length), c.Records) << c.Length;
}

// Leading blanks are part of the name, and a name that only begins with the other does not match
// it.
TEST(PlayerNamesMatchTest, CaseAndTrailingBlanksAsideOnly) {
  EXPECT_TRUE(PlayerNamesMatch("bob", "Bob                 "));
  EXPECT_TRUE(PlayerNamesMatch("BOB   ", "bob"));
  EXPECT_FALSE(PlayerNamesMatch(" Bob", "Bob"));
  EXPECT_FALSE(PlayerNamesMatch("Bobby", "Bob"));
}
