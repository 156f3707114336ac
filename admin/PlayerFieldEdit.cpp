/*
 * Turns FIELD=VALUE words into a changed copy of a player record's bytes and a list of what
 * changed, without touching a file. One table, kFields, drives it: a row gives a field's place in
 * the bytes, its range and the PlayerRecord member that holds it. The words are checked and
 * assigned to a decoded record, item names are then filled in from the catalogue, and the result
 * is encoded. Only the byte ranges of the fields set are taken from that encoding; the rest comes
 * from the input. Fields are told apart by the address of their table row, so lookups must return
 * references into the table.
 */
#include "admin/PlayerFieldEdit.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "admin/AdminCommand.h"
#include "admin/TextForSysop.h"
#include "shop/ItemCatalogue.h"
#include "term/CallerCharset.h"

namespace {

enum class Kind { Int16, Int32, Text };

// Exactly one of Short, Long and Text is set in a row, and it must agree with Type: Shown and
// Assign choose by the pointer, Size by the Type. A new row needs both right, and an Offset that
// matches what EncodePlayerRecord writes.
struct SettableField {
  const char* Name;
  size_t Offset;  // where its bytes lie in the record
  Kind Type;
  int64_t Min, Max;  // a text's Max is its width
  int16_t PlayerRecord::*Short = nullptr;
  int32_t PlayerRecord::*Long = nullptr;
  std::string PlayerRecord::*Text = nullptr;

  // A text takes one byte more than its width: ArmourName at 131 with width 20 fills 21 bytes, up
  // to ArmourNumber at 152.
  size_t Size() const { return Type == Kind::Int16 ? 2 : Type == Kind::Int32 ? 4 : Max + 1; }
};

constexpr int64_t kInt16Max = std::numeric_limits<int16_t>::max();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// What a sysop mends: gold, items, charm, hit points, experience, level and
// the player's name. The caller's name stays: it is the register's key and
// VARN's drop file names the caller by it.
const SettableField kFields[] = {
    {"PlayerName", 0, Kind::Text, 1, 20, nullptr, nullptr, &PlayerRecord::PlayerName},
    {"HitPoints", 72, Kind::Int16, 0, kInt16Max, &PlayerRecord::HitPoints},
    {"MaxHitPoints", 78, Kind::Int16, 1, kInt16Max, &PlayerRecord::MaxHitPoints},
    {"WeaponNumber", 80, Kind::Int16, FirstItemNumber, LastItemNumber, &PlayerRecord::WeaponNumber},
    {"WeaponName", 82, Kind::Text, 1, 20, nullptr, nullptr, &PlayerRecord::WeaponName},
    {"GoldOnHand", 109, Kind::Int32, 0, kInt32Max, nullptr, &PlayerRecord::GoldOnHand},
    {"GoldInBank", 113, Kind::Int32, 0, kInt32Max, nullptr, &PlayerRecord::GoldInBank},
    {"Defence", 117, Kind::Int16, 0, kInt16Max, &PlayerRecord::Defence},
    {"Strength", 119, Kind::Int16, 0, kInt16Max, &PlayerRecord::Strength},
    {"Charm", 121, Kind::Int16, 0, kInt16Max, &PlayerRecord::Charm},
    {"Level", 127, Kind::Int16, 1, kInt16Max, &PlayerRecord::Level},
    {"ArmourName", 131, Kind::Text, 1, 20, nullptr, nullptr, &PlayerRecord::ArmourName},
    {"ArmourNumber", 152, Kind::Int16, FirstItemNumber, LastItemNumber, &PlayerRecord::ArmourNumber},
    {"Experience", 158, Kind::Int32, 0, kInt32Max, nullptr, &PlayerRecord::Experience},
};

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// from 0x80 up would be where char is signed.
std::string Lower(std::string_view text) {
  std::string s(text);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

[[noreturn]] void Refuse(const std::string& message) { throw AdminFailure{AdminExit::Usage, message}; }

// Returns the table's own row, never a copy, since callers compare addresses to see whether a
// field is already set.
const SettableField& FieldNamed(std::string_view name) {
  for (const SettableField& field : kFields) {
    if (Lower(field.Name) == Lower(name)) return field;
  }
  Refuse("no settable field \"" + std::string(name) + "\"; the fields are " + SettableFieldNames());
}

// For names written in this code, not typed by the sysop, so letter case must match.
const SettableField& FieldNamedExactly(std::string_view name) {
  for (const SettableField& field : kFields) {
    if (field.Name == name) return field;
  }
  Refuse("no field " + std::string(name));
}

std::string Shown(const SettableField& field, const PlayerRecord& r) {
  if (field.Short) return std::to_string(r.*field.Short);
  if (field.Long) return std::to_string(r.*field.Long);
  return QuotedText(r.*field.Text);
}

// The value is parsed as 64 bits and then held to the field's range, so 40000 for a 16-bit field
// is refused here and not cut down by the cast in Assign. from_chars skips no blanks and takes no
// plus sign, so " 5" and "+5" are refused, as is an empty value; the test of end refuses "12x".
int64_t NumberFor(const SettableField& field, std::string_view text) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < field.Min || value > field.Max) {
    Refuse(std::string(field.Name) + " must be a whole number from " + std::to_string(field.Min) + " to " +
           std::to_string(field.Max) + ", not \"" + std::string(text) + "\"");
  }
  return value;
}

// The sysop types UTF-8; the record holds the PC character set.
std::string TextFor(const SettableField& field, std::string_view text) {
  std::string bytes;
  Utf8Keys keys;
  for (unsigned char c : text) {
    if (std::optional<uint8_t> byte = keys.Take(c)) bytes += static_cast<char>(*byte);
  }
  // Back to UTF-8 it must be what was typed: no character lost or malformed.
  bool control = std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c >= 0 && c < 0x20) || c == 0x7F; });
  // Bytes from 0x80 up are negative where char is signed, so the c >= 0 above keeps accented
  // letters from counting as control characters.
  if (control || Cp437AsUtf8(bytes) != text) {
    Refuse(std::string(field.Name) + " may hold only characters of the PC character set, no control characters");
  }
  // The width is measured on the converted bytes, not on the typed UTF-8: "é" is two bytes as
  // typed and one in the record. Trimming is for the emptiness test alone, so a text of blanks is
  // refused and trailing blanks count towards the width.
  if (TrimRight(bytes).empty() || bytes.size() > static_cast<size_t>(field.Max)) {
    Refuse(std::string(field.Name) + " must be 1 to " + std::to_string(field.Max) + " characters, not \"" +
           std::string(text) + "\"");
  }
  return PadText(bytes, static_cast<size_t>(field.Max));
}

// The casts lose nothing, as NumberFor has already held the value to the row's range. A refused
// value throws before the record is changed.
void Assign(const SettableField& field, std::string_view value, PlayerRecord& r) {
  if (field.Short) r.*field.Short = static_cast<int16_t>(NumberFor(field, value));
  else if (field.Long) r.*field.Long = static_cast<int32_t>(NumberFor(field, value));
  else r.*field.Text = TextFor(field, value);
}

// An item's name follows its number where the catalogue names the item.
void NameTheItem(const SettableField& number, std::vector<const SettableField*>& set, PlayerRecord& r) {
  // The member pointers are compared, not the names. A text or 32-bit row has a null Short,
  // matches neither and returns below.
  bool weapon = number.Short == &PlayerRecord::WeaponNumber;
  bool armour = number.Short == &PlayerRecord::ArmourNumber;
  if (!weapon && !armour) return;
  const SettableField& name = FieldNamedExactly(weapon ? "WeaponName" : "ArmourName");
  // A name the sysop set wins, in whatever order the words came, because this runs after the
  // assignments are done.
  if (std::find(set.begin(), set.end(), &name) != set.end()) return;
  // The number indexes the catalogue directly. That is in bounds only because NumberFor held it to
  // FirstItemNumber to LastItemNumber.
  const CatalogueRow& row = ItemCatalogue[r.*number.Short];
  const char* catalogued = weapon ? row.WeaponName : row.ArmourName;
  // With no name in the catalogue the record keeps its old one.
  if (*catalogued == '\0') return;
  r.*name.Text = PadText(catalogued, 20);
  // Joining the set is what gets the name's bytes copied and the change listed.
  set.push_back(&name);
}

}  // namespace

std::string SettableFieldNames() {
  std::string names;
  for (const SettableField& field : kFields) names += (names.empty() ? "" : ", ") + std::string(field.Name);
  return names;
}

PlayerEdit EditPlayerRecord(std::string_view recordBytes, const std::vector<std::string>& assignments) {
  const PlayerRecord before = DecodePlayerRecord(recordBytes);
  PlayerRecord after = before;
  std::vector<const SettableField*> set;
  for (const std::string& word : assignments) {
    size_t equals = word.find('=');
    // The first equals sign splits the word, so a value may hold more of them: "PlayerName=A=B"
    // sets A=B. An empty value gets through here and is refused by the field's own check.
    if (equals == std::string::npos || equals == 0) Refuse("\"" + word + "\" is not FIELD=VALUE");
    const SettableField& field = FieldNamed(std::string_view(word).substr(0, equals));
    // Caught by table row, so "charm=1 CHARM=2" is refused too.
    if (std::find(set.begin(), set.end(), &field) != set.end()) Refuse(std::string(field.Name) + " is set twice");
    Assign(field, std::string_view(word).substr(equals + 1), after);
    set.push_back(&field);
  }
  // NameTheItem may append to set, which would invalidate iterators, so this goes by index and
  // reads the size each time. The names it adds are texts and add nothing further.
  for (size_t i = 0; i < set.size(); ++i) NameTheItem(*set[i], set, after);

  PlayerEdit edit;
  // Starts from the input, cut or filled with zero bytes to exactly one record, so the
  // replacements below have their full range to work on.
  edit.Bytes = std::string(recordBytes.substr(0, PlayerRecord::Size));
  edit.Bytes.resize(PlayerRecord::Size, '\0');
  const std::string encoded = EncodePlayerRecord(after);
  // Changes are listed in the record's order, not in the order typed.
  std::sort(set.begin(), set.end(), [](auto* a, auto* b) { return a->Offset < b->Offset; });
  for (const SettableField* field : set) {
    // Source and target ranges are the same, so the length never changes. Setting GoldOnHand
    // replaces bytes 109 to 112 and leaves alone what decoding and encoding might alter elsewhere.
    edit.Bytes.replace(field->Offset, field->Size(), encoded, field->Offset, field->Size());
    edit.Changes.push_back({field->Name, Shown(*field, before), Shown(*field, after)});
  }
  return edit;
}
