// player show: a record of VARN's player file as the door decodes it.
#include <functional>
#include <iostream>
#include <ostream>

#include "admin/AdminCommand.h"
#include "admin/Arguments.h"
#include "admin/PlayerFileView.h"
#include "admin/TextForSysop.h"

namespace {

// Value turns its field into text, which lets one table hold 16-bit, 32-bit and text fields side
// by side and ShowRecord print them with one loop.
struct NamedField {
  const char* Name;
  std::function<std::string(const PlayerRecord&)> Value;
};

// Takes 64 bits so that both integer widths of the record go through it unchanged.
std::string Number(int64_t value) { return std::to_string(value); }

// The named fields in the order of the record.
const NamedField NamedFields[] = {
    {"PlayerName", [](const PlayerRecord& r) { return QuotedText(r.PlayerName); }},
    {"CallerName", [](const PlayerRecord& r) { return QuotedText(r.CallerName); }},
    {"HitPoints", [](const PlayerRecord& r) { return Number(r.HitPoints); }},
    {"MaxHitPoints", [](const PlayerRecord& r) { return Number(r.MaxHitPoints); }},
    {"WeaponNumber", [](const PlayerRecord& r) { return Number(r.WeaponNumber); }},
    {"WeaponName", [](const PlayerRecord& r) { return QuotedText(r.WeaponName); }},
    {"ForestFights", [](const PlayerRecord& r) { return Number(r.ForestFights); }},
    {"PlayerFights", [](const PlayerRecord& r) { return Number(r.PlayerFights); }},
    {"GoldOnHand", [](const PlayerRecord& r) { return Number(r.GoldOnHand); }},
    {"GoldInBank", [](const PlayerRecord& r) { return Number(r.GoldInBank); }},
    {"Defence", [](const PlayerRecord& r) { return Number(r.Defence); }},
    {"Strength", [](const PlayerRecord& r) { return Number(r.Strength); }},
    {"Charm", [](const PlayerRecord& r) { return Number(r.Charm); }},
    {"Level", [](const PlayerRecord& r) { return Number(r.Level); }},
    {"ArmourName", [](const PlayerRecord& r) { return QuotedText(r.ArmourName); }},
    {"ArmourNumber", [](const PlayerRecord& r) { return Number(r.ArmourNumber); }},
    {"DefeatCode", [](const PlayerRecord& r) { return Number(r.DefeatCode); }},
    {"Gems", [](const PlayerRecord& r) { return Number(r.Gems); }},
    {"Experience", [](const PlayerRecord& r) { return Number(r.Experience); }},
    {"HsFlag", [](const PlayerRecord& r) { return Number(r.HsFlag); }},
};

// n counts from 1 and must already be within RecordCount, as Run checks: it indexes Records
// without a test of its own. The drop file counts from 0, so record 5 is its player number 4.
void ShowRecord(const PlayerFileView& file, int n, std::ostream& out) {
  out << "record " << n << " of " << file.RecordCount << " (drop-file player number " << n - 1
      << ")\n";
  for (const NamedField& field : NamedFields) {
    // The longest names, such as MaxHitPoints, have 12 letters, so a width of 14 keeps them apart
    // from the value.
    out << "  " << ShownColumn(field.Name, 14) << field.Value(file.Records[n - 1]) << "\n";
  }
}

// Goes by the door's count, so a last record cut short gets a row when the door would count it. An
// empty file gives the heading and "0 records". The widths here and the heading's spacing are set
// separately and have to be changed together.
void ShowTable(const PlayerFileView& file, std::ostream& out) {
  out << "   #  PlayerName            CallerName            Level  HitPoints    GoldOnHand"
         "  GoldInBank  Strength  Defence\n";
  for (int n = 1; n <= file.RecordCount; ++n) {
    const PlayerRecord& r = file.Records[n - 1];
    // The two hit point numbers share one column; 11 is the length of "32767/32767", the longest
    // pair of positive 16-bit values.
    out << NumberColumn(n, 4) << "  " << ShownColumn(r.PlayerName, 20) << "  "
        << ShownColumn(r.CallerName, 20) << "  " << NumberColumn(r.Level, 5) << "  "
        << ShownColumn(Number(r.HitPoints) + "/" + Number(r.MaxHitPoints), 11) << " "
        << NumberColumn(r.GoldOnHand, 10) << "  " << NumberColumn(r.GoldInBank, 10) << "  "
        << NumberColumn(r.Strength, 8) << "  " << NumberColumn(r.Defence, 7) << "\n";
  }
  out << file.RecordCount << (file.RecordCount == 1 ? " record" : " records") << "\n";
}

// The records are shown as the door reads them, and the stray bytes named
// after them; a file without one whole record is refused.
int Run(Arguments& args, std::ostream& out) {
  std::vector<std::string> words = args.Positionals(1, 2);
  PlayerFileView file = ReadPlayerFile(words[0]);
  std::string leftOver = LeftOverText(file);
  // Tested on whole records, not on the door's count: a file of 150 bytes would count as one
  // record by rounding, yet it is refused here. An empty file has no left-over text and goes on.
  if (!leftOver.empty() && file.WholeRecords() == 0) throw AdminFailure{AdminExit::Problem, words[0] + ": " + leftOver};
  // Called after the records are printed, in both forms of the command, to name the stray bytes
  // and choose the exit status. So a file with bytes left over still shows its records but ends
  // with Problem.
  auto shown = [&] {
    if (leftOver.empty()) return AdminExit::Ok;
    // The records are flushed first so that the message on standard error follows them when both
    // go to the same terminal.
    out.flush();
    std::cerr << "pawnshop-admin: " << words[0] << ": " << leftOver << "\n";
    return AdminExit::Problem;
  };
  if (words.size() == 1) {
    ShowTable(file, out);
    return shown();
  }
  int n = static_cast<int>(args.WholeNumber(words[1], "the record number N", 1, 32768));
  // Checked against the door's count, so a file of 600 bytes accepts record 3, though only 128 of
  // its bytes are there.
  if (n > file.RecordCount) {
    throw AdminFailure{AdminExit::Problem, words[0] + " holds " + std::to_string(file.RecordCount) +
                                               " records; there is no record " + words[1]};
  }
  ShowRecord(file, n, out);
  return shown();
}

}  // namespace

const AdminCommand PlayerShowCommand{
    "player show", "PLAYER.DAT [N]",
    "Shows VARN's player file as the door reads it: record N's named fields, or a table of all.",
    "Record N counts from 1, as the door counts records; the drop file's first line holds\n"
    "N - 1 for that player. Texts are shown in double quotes without their trailing blanks,\n"
    "the host game's backtick colour codes as they are stored. The file is only read.\n\n"
    "A file that is not a whole number of 236-byte records is refused when it holds not\n"
    "even one; otherwise its records are shown and the bytes left over named on standard\n"
    "error.\n\n"
    "Exit status: 0 shown, 1 the file is missing or unreadable, or not a whole number of\n"
    "records, 2 bad arguments.\n",
    Run};
