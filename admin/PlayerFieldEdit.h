#pragma once
// The fields of a player record a sysop may mend, each with its range, and
// their change laid over the record's own bytes: every byte outside the
// changed fields stays as the file holds it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/PlayerRecord.h"

struct FieldChange {
  std::string Field;   // as the record names it: "GoldOnHand"
  std::string Before;  // as `player show` shows it
  std::string After;
};

struct PlayerEdit {
  std::vector<FieldChange> Changes;
  std::string Bytes;  // the record with the changes laid over it
};

// The settable names, for the help and for a usage failure.
std::string SettableFieldNames();

// "FIELD=VALUE" words applied to the record's 236 bytes, in order. The field
// names match without regard to letter case; a number is checked against its
// field's range and a name against its width and the PC character set. An
// item number sets the item's name too when the catalogue names it and the
// name is not set as well. Throws AdminFailure (usage) naming the field.
PlayerEdit EditPlayerRecord(std::string_view recordBytes, const std::vector<std::string>& assignments);
