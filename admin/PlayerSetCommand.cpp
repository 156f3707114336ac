// player set: mends fields of one record of VARN's player file under the
// door's own record lock, every other byte of the file left as it is.
#include <iostream>
#include <ostream>

#include "admin/AdminCommand.h"
#include "admin/Arguments.h"
#include "admin/NodeSocket.h"
#include "admin/PlayerFieldEdit.h"
#include "admin/TextForSysop.h"
#include "door/ConfigurationFile.h"
#include "door/Text.h"
#include "platform/DosFiles.h"

namespace {

constexpr int kLastNode = 99;
constexpr int kLockBoundMs = 5000;  // a door holds a record's lock for one read or write

std::string ConfigurationPath(const std::string& doorDir, int node) {
  return doorDir + "/BRIMOX" + std::to_string(node) + ".DAT";
}

// The file name is joined on without a separator, so GameDirectory has to end in one. ResolvePath
// runs on the result so that LocatePlayerFile can compare the paths of several nodes as text.
std::string PlayerFileOf(const std::string& configPath) {
  try {
    DosFile file = DosFile::Open(configPath, OpenMode::Input);
    std::vector<std::string> lines = ReadTextLines(file, ConfigurationLines, ConfigurationMaxBytes);
    file.Close();
    return ResolvePath(ParseConfiguration(lines, DosCurrentDirectory()).GameDirectory + "PLAYER.DAT");
  } catch (const RuntimeError& e) {
    throw AdminFailure{AdminExit::Problem, ResolvePath(configPath) + " cannot be read: " + ErrorText(e)};
  }
}

// The player file the door folder's nodes name; they must agree unless one
// node is chosen.
std::string LocatePlayerFile(const std::string& doorDir, std::optional<int> node) {
  // A chosen node's configuration is the only one read, so what other nodes name cannot get in the
  // way.
  if (node) {
    if (!DosFileExists(ConfigurationPath(doorDir, *node))) {
      throw AdminFailure{AdminExit::Problem, "no " + ConfigurationPath(doorDir, *node)};
    }
    return PlayerFileOf(ConfigurationPath(doorDir, *node));
  }
  std::string found;
  int foundNode = 0;
  // Gaps in the numbering are skipped. The lowest node found sets the path that later ones must
  // match, and a configuration that cannot be read ends the search with a failure, even if the
  // others agree.
  for (int n = 1; n <= kLastNode; ++n) {
    if (!DosFileExists(ConfigurationPath(doorDir, n))) continue;
    std::string path = PlayerFileOf(ConfigurationPath(doorDir, n));
    if (found.empty()) {
      found = path;
      foundNode = n;
    } else if (path != found) {
      throw AdminFailure{AdminExit::Problem, "node " + std::to_string(foundNode) + " plays on " + found +
                                                 ", node " + std::to_string(n) + " on " + path +
                                                 "; choose one with --node N"};
    }
  }
  if (found.empty()) throw AdminFailure{AdminExit::Problem, "no node configuration (BRIMOX<N>.DAT) in " + doorDir};
  return found;
}

// Why the record must not be changed now, or nothing: a door saves its copy
// of the caller's record when the visit ends, over whatever was written.
std::string InTheShop(const std::string& doorDir, const std::string& callerName) {
  // A non-empty answer is a reason to hold back. Doubt counts as a reason: the loop stops at the
  // first node that has this caller or cannot rule it out.
  for (int node : NodesWithSocket(doorDir)) {
    NodeAnswer answer = AskNode(doorDir, node);
    std::string where = "node " + std::to_string(node);
    if (!answer.Problem.empty()) return where + " could not be asked who is there (" + answer.Problem + ")";
    // Neither a problem nor an answer means that no live door is behind the socket, so nothing
    // there can save a record later.
    if (!answer.Info) continue;
    // The door has not said whose visit it is, so this holds back a change to whichever record was
    // asked for.
    if (answer.Info->Caller.empty()) return "the door on " + where + " is starting and may be loading this record";
    // Both sides are trimmed, as trailing blanks may differ between the door's answer and the
    // record's field.
    if (TrimRight(answer.Info->Caller) == TrimRight(callerName)) {
      return QuotedText(callerName) + " is in the shop on " + where + " now";
    }
  }
  return {};
}

// One record of an open file. Bytes keeps what was first read, which Run later compares with the
// file before it writes.
struct RecordAt {
  DosFile File;
  int64_t Offset = 0;
  std::string Bytes;
};

// Record numbers count from 1, so record 3 starts at 2 * 236 = 472. The upper limit is the door's
// own count, which may take in a last record cut short.
RecordAt OpenRecord(const std::string& path, int number) {
  if (!DosFileExists(path)) throw AdminFailure{AdminExit::Problem, "no player file " + path};
  RecordAt at{DosFile::Open(path, OpenMode::Random), int64_t{number - 1} * int64_t{PlayerRecord::Size}, {}};
  int64_t count = PlayerRecordCount(at.File.Length());
  if (number > count) {
    throw AdminFailure{AdminExit::Problem, path + " holds " + std::to_string(count) + " records; there is no record " +
                                               std::to_string(number)};
  }
  return at;
}

// The lock is let go before the bytes are used, so a door is not kept waiting while the edit is
// worked out and the nodes are asked. The record may change in that time, which is why Run reads
// it again under the write lock.
std::string ReadLocked(RecordAt& record) {
  record.File.Lock(record.Offset, PlayerRecord::Size, false, kLockBoundMs);
  std::string bytes = record.File.ReadAt(record.Offset, PlayerRecord::Size);
  record.File.Unlock(record.Offset, PlayerRecord::Size);
  return bytes;
}

void ShowChanges(const PlayerEdit& edit, std::ostream& out) {
  for (const FieldChange& change : edit.Changes) {
    out << "  " << ShownColumn(change.Field, 14) << change.Before << " -> " << change.After << "\n";
  }
}

// The order matters: read the record, work out the edit, show it, ask the nodes, then lock,
// compare and write. Nothing is written before the last step, so a refusal on the way leaves the
// file as it was.
int Run(Arguments& args, std::ostream& out) {
  const bool dryRun = args.TakeFlag("--dry-run");
  const bool force = args.TakeFlag("--force");
  std::optional<int> node;
  if (auto text = args.TakeValue("--node")) node = static_cast<int>(args.WholeNumber(*text, "--node", 1, kLastNode));
  // At least three words: the folder, the record number and one assignment.
  std::vector<std::string> words = args.Positionals(3, 64);
  const std::string& doorDir = words[0];
  const int number = static_cast<int>(args.WholeNumber(words[1], "the record number N", 1, 32768));
  const std::vector<std::string> assignments(words.begin() + 2, words.end());
  const std::string path = LocatePlayerFile(doorDir, node);

  try {
    RecordAt record = OpenRecord(path, number);
    record.Bytes = ReadLocked(record);
    // A bad field or value throws here, before anything is shown and before the nodes are asked.
    PlayerEdit edit = EditPlayerRecord(record.Bytes, assignments);
    const std::string callerName = DecodePlayerRecord(record.Bytes).CallerName;
    out << "record " << number << " of " << path << " (" << QuotedText(callerName) << ")\n";
    ShowChanges(edit, out);
    // Returns before the nodes are asked, so a dry run works while the caller is in the shop and
    // does not say that a real run would be refused.
    if (dryRun) {
      out << "dry run: nothing written\n";
      return AdminExit::Ok;
    }
    // The nodes are asked even with --force; the flag only sets their answer aside.
    if (std::string busy = InTheShop(doorDir, callerName); !busy.empty() && !force) {
      throw AdminFailure{AdminExit::Problem, busy + "; nothing written (--force writes anyway)"};
    }
    // Laid over the record as it stands under the write lock: a node may have
    // saved another caller's visit into it since.
    record.File.Lock(record.Offset, PlayerRecord::Size, true, kLockBoundMs);
    std::string now = record.File.ReadAt(record.Offset, PlayerRecord::Size);
    // edit.Bytes is a whole record built on the first read, so writing it over a record changed
    // since would undo that change in the fields not set here. Any difference counts, not just one
    // in the fields being set, and --force does not skip this test.
    if (now != record.Bytes) {
      record.File.Unlock(record.Offset, PlayerRecord::Size);
      throw AdminFailure{AdminExit::Problem, "record " + std::to_string(number) +
                                                 " changed while this ran; nothing written, run it again"};
    }
    record.File.WriteWholeAt(record.Offset, edit.Bytes);
    record.File.Unlock(record.Offset, PlayerRecord::Size);
    // Done after the unlock, so other nodes do not wait on the disk. The "wrote" line comes after
    // Sync and Close, so an error thrown by either is reported in its place.
    record.File.Sync();
    record.File.Close();
    out << "wrote  " << path << "  (record " << number << ", " << edit.Changes.size()
        << (edit.Changes.size() == 1 ? " field" : " fields") << ")\n";
    return AdminExit::Ok;
  } catch (const RuntimeError& e) {
    throw AdminFailure{AdminExit::Problem, "the record was not changed: " + ErrorText(e)};
  }
}

}  // namespace

const AdminCommand PlayerSetCommand{
    "player set", "DOOR_DIR N FIELD=VALUE... [--dry-run] [--force] [--node K]",
    "Mends fields of record N of VARN's player file, as the door's nodes in DOOR_DIR find it.",
    "The player file is the one the node configurations in DOOR_DIR name (BRIMOX<K>.DAT,\n"
    "line 1; --node K takes node K's alone when they differ). Record N counts from 1, as\n"
    "'player show' shows it. The fields (letter case aside) and their values:\n\n"
    "  GoldOnHand, GoldInBank, Experience    0 to 2147483647\n"
    "  HitPoints, Charm, Strength, Defence  0 to 32767\n"
    "  MaxHitPoints, Level                   1 to 32767\n"
    "  WeaponNumber, ArmourNumber            0 to 15, the item numbers; the item's name\n"
    "                                        follows where the shop's catalogue names it\n"
    "  PlayerName, WeaponName, ArmourName    1 to 20 characters of the PC character set\n\n"
    "The record is read and written under the door's own record lock, so doors may run on\n"
    "other records meanwhile; only the bytes of the fields set change. A record whose\n"
    "caller is in the shop now is refused, as is one while a node cannot be asked who is\n"
    "there: that door would write its own copy back when the visit ends. --force writes\n"
    "anyway. --dry-run shows the change and writes nothing.\n\n"
    "Exit status: 0 written (or shown), 1 no such record or file, the caller in the shop,\n"
    "or the file cannot be written, 2 bad arguments or a value outside its field's range.\n",
    Run};
