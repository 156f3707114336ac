// config check: reads a node's configuration, drop file and player record
// the way the door's start-up does, and says in plain words what would stop
// the door, with the line the door would put in its error log.
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>

#include "admin/AdminCommand.h"
#include "admin/Arguments.h"
#include "admin/PlayerFileView.h"
#include "admin/RegisterView.h"
#include "admin/TextForSysop.h"
#include "door/CommandLine.h"
#include "door/ConfigurationFile.h"
#include "door/DropFileFormat.h"
#include "door/Text.h"
#include "platform/DosFiles.h"
#include "platform/SerialKit.h"

namespace {

// Prints each finding at once and counts the problems. Run takes its closing line and exit status
// from that count, so a Note never makes the check fail.
class CheckReport {
 public:
  explicit CheckReport(std::ostream& out) : out_(out) {}
  void Ok(const std::string& text) { out_ << "ok       " << text << "\n"; }
  void Note(const std::string& text) { out_ << "note     " << text << "\n"; }
  // doorMessage: what the door would write to its error log and stop with.
  void Problem(const std::string& text, const std::string& doorMessage) {
    ++problems_;
    out_ << "PROBLEM  " << text << "\n";
    // Some findings come with no log line to quote, such as a player file that ReadPlayerFile
    // refuses; an empty doorMessage then leaves this line out.
    if (!doorMessage.empty()) out_ << "         the door stops and logs: " << doorMessage << "\n";
  }
  int Problems() const { return problems_; }

 private:
  std::ostream& out_;
  int problems_ = 0;
};

std::string ProgramError(int number) {
  return "Program error #" + std::to_string(number) + ", Terminating...";
}

// What the door logs for an error on a file: the access errors it waits on
// end as "File access error" once its retries are used up.
std::string FileErrorMessage(int number) {
  bool retried = number == ErrorNumber::FileNotFound || number == ErrorNumber::PermissionDenied ||
                 number == ErrorNumber::PathFileAccessError;
  return retried ? "File access error #" + std::to_string(number) : ProgramError(number);
}

std::string Shown(const std::string& dosPath) { return ResolvePath(dosPath); }

// The lines of a text file as the door's reads take them, or nothing after
// a problem was reported.
std::optional<std::vector<std::string>> ReadLines(const std::string& path, size_t count,
                                                  int64_t maxBytes, const std::string& what,
                                                  const std::string& missingMessage,
                                                  CheckReport& report) {
  // A path of blanks only is reported as missing and never opened. A missing file is told apart
  // from one that fails to open or read, because the caller supplies the door's message for the
  // first and the error number decides it for the second.
  if (TrimBlanks(path).empty() || !DosFileExists(TrimBlanks(path))) {
    report.Problem(what + " " + Shown(path) + " is missing", missingMessage);
    return std::nullopt;
  }
  try {
    DosFile file = DosFile::Open(TrimBlanks(path), OpenMode::Input);
    std::vector<std::string> lines = ReadTextLines(file, count, maxBytes);
    file.Close();
    return lines;
  } catch (const RuntimeError& e) {
    report.Problem(what + " " + Shown(path) + " cannot be read: " + ErrorText(e),
                   FileErrorMessage(e.Number));
    return std::nullopt;
  }
}

// A short file or a number too large for its field, as the door's parser
// finds them.
std::string ParseProblem(const RuntimeError& e, const std::string& what, size_t lines,
                         size_t found) {
  // The error number says only that the lines ran out, so the caller passes both counts: a
  // configuration of 5 lines gives "has 5 lines; the door reads 7".
  if (e.Number == ErrorNumber::InputPastEnd) {
    return what + " has " + std::to_string(found) + " lines; the door reads " +
           std::to_string(lines);
  }
  if (e.Number == ErrorNumber::Overflow) {
    return what + " holds a number too large for its 16-bit field";
  }
  return what + ": " + ErrorText(e);
}

// A folder that was written relative, and where the door takes it from.
void NoteRelative(const std::string& what, const std::string& written, const std::string& taken,
                  CheckReport& report) {
  // Equal texts mean that nothing was put in front of the folder as written, so there is nothing
  // to tell.
  if (written == taken) return;
  report.Note(what + " " + written + " is relative: the door takes it from the folder it is started in "
              "(VARN's), as this check from the current one: " + Shown(taken));
}

std::optional<ConfigurationValues> CheckConfiguration(const std::string& path, const std::string& startFolder,
                                                      CheckReport& report) {
  auto lines = ReadLines(path, ConfigurationLines, ConfigurationMaxBytes, "the node configuration",
                         "Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating...",
                         report);
  if (!lines) return std::nullopt;
  try {
    // Parsing comes before the lines are indexed: a file that is too short leaves through the
    // handler below, so (*lines)[0] and (*lines)[1] exist when the notes are written.
    ConfigurationValues v = ParseConfiguration(*lines, startFolder);
    NoteRelative("configuration line 1,", DirectoryLine((*lines)[0]), v.GameDirectory, report);
    NoteRelative("configuration line 2,", DirectoryLine((*lines)[1]), v.FrameworkDirectory, report);
    report.Ok("configuration " + Shown(path) + ": game folder " + v.GameDirectory +
              ", error log folder " + v.FrameworkDirectory + ", IRQ " + std::to_string(v.PortIrq));
    return v;
  } catch (const RuntimeError& e) {
    report.Problem(ParseProblem(e, "the node configuration " + Shown(path), ConfigurationLines,
                                lines->size()),
                   ProgramError(e.Number));
    return std::nullopt;
  }
}

void CheckFolders(const ConfigurationValues& v, CheckReport& report) {
  // The file looked for is BRIMOX1.DAT whatever node is being checked. Its absence only moves the
  // error log elsewhere, which is why this is a note and leaves the exit status alone.
  if (DosFileExists(v.FrameworkDirectory + "BRIMOX1.DAT")) {
    report.Ok("error log " + Shown(v.FrameworkDirectory + "BRIMOX.ERR"));
  } else {
    report.Note("no BRIMOX1.DAT in the error log folder " + v.FrameworkDirectory +
                ": the door logs to BRIMOX.ERR in its current folder (VARN's folder, or the "
                "door's after start-up)");
  }
}

std::optional<PlayerFileView> CheckPlayerFile(const ConfigurationValues& v, CheckReport& report) {
  // The file name is appended as it is, so GameDirectory has to end with its separator;
  // CheckDropFile relies on the same.
  std::string path = v.GameDirectory + "PLAYER.DAT";
  if (!DosFileExists(path)) {
    report.Problem("the game folder " + v.GameDirectory + " (configuration line 1) holds no "
                   "PLAYER.DAT",
                   "Invalid configuration file!!!, Terminating...");
    return std::nullopt;
  }
  try {
    PlayerFileView file = ReadPlayerFile(Shown(path));
    report.Ok("player file " + Shown(path) + ": " + std::to_string(file.RecordCount) + " records");
    return file;
  } catch (const AdminFailure& failure) {
    // ReadPlayerFile fails with AdminFailure, which would otherwise end the whole command. Caught
    // here it becomes one more problem, and Run goes on to the drop file.
    report.Problem(failure.Message, "");
    return std::nullopt;
  }
}

std::string LineText(const DropFileValues& d) {
  // Port 0 is tested first, so a local visit is called local even when the FOSSIL field is 1.
  if (d.PortNumber == 0) return "local mode (port 0): the sysop's keyboard is the caller's";
  if (d.UseFossil == 1) return "the caller's line on standard input and output (FOSSIL)";
  std::string device = SerialKit::DeviceForPort(d.PortNumber);
  return "serial port " + std::to_string(d.PortNumber) + " driven directly" +
         (device.empty() ? std::string(", but no device is known for that port")
                         : " (" + device + ")");
}

std::optional<DropFileValues> CheckDropFile(const ConfigurationValues& v, int16_t node,
                                            CheckReport& report) {
  std::string path = v.GameDirectory + DropFileName(node);
  auto lines = ReadLines(path, DropFileLines, DropFileMaxBytes, "the drop file",
                         path + " NOT FOUND!!!, Terminating...", report);
  if (!lines) return std::nullopt;
  try {
    DropFileValues d = ParseDropFile(*lines);
    report.Ok("drop file " + Shown(path) + ": player number " + std::to_string(d.PlayerNumber) +
              ", " + (d.AnsiMode == 1 ? "ANSI" : "plain text") + ", " +
              std::to_string(d.TimeLeft) + " minutes, " + LineText(d));
    // 2 minutes bring the note, 3 do not. It stays a note because the door still starts and only
    // the visit is cut short.
    if (d.TimeLeft < 3) {
      report.Note("fewer than 3 minutes left: the visit ends at the first key wait with "
                  "\"Time expired! Terminating ...\"");
    }
    return d;
  } catch (const RuntimeError& e) {
    report.Problem(ParseProblem(e, "the drop file " + Shown(path), DropFileLines, lines->size()),
                   ProgramError(e.Number));
    return std::nullopt;
  }
}

std::optional<PlayerRecord> CheckRecord(const PlayerFileView& file, const DropFileValues& d,
                                        CheckReport& report) {
  // The drop file counts players from 0 and the records count from 1: player number 0 is record 1,
  // kept at Records[0]. The sum is held in an int, so player number 32767 becomes 32768 and is
  // caught below in place of wrapping. Each of the three range tests stands for a different door
  // error, and together they leave 1 to RecordCount for the index.
  int number = d.PlayerNumber + 1;
  if (number <= 0) {
    report.Problem("drop-file line 1 holds player number " + std::to_string(d.PlayerNumber) +
                       "; record numbers start at 1 (player number 0)",
                   ProgramError(ErrorNumber::BadRecordNumber));
    return std::nullopt;
  }
  if (number > std::numeric_limits<int16_t>::max()) {
    report.Problem("drop-file line 1 holds player number " + std::to_string(d.PlayerNumber) +
                       "; record numbers are 16-bit",
                   ProgramError(ErrorNumber::Overflow));
    return std::nullopt;
  }
  if (number > file.RecordCount) {
    report.Problem("drop-file line 1 asks for record " + std::to_string(number) +
                       " but the player file holds " + std::to_string(file.RecordCount),
                   ProgramError(ErrorNumber::InvalidArgument));
    return std::nullopt;
  }
  const PlayerRecord& record = file.Records[number - 1];
  // The door compares without trailing blanks and in upper case.
  if (!PlayerNamesMatch(d.DropPlayerName, record.PlayerName)) {
    report.Problem("the drop file names the player " + QuotedText(d.DropPlayerName) +
                       " but record " + std::to_string(number) + " is " +
                       QuotedText(record.PlayerName),
                   "Varn PLAYER.DAT Corrupt!!!, Terminating...");
    return std::nullopt;
  }
  report.Ok("record " + std::to_string(number) + " is " + QuotedText(record.PlayerName) +
            ", caller " + QuotedText(record.CallerName) + ", as the drop file says");
  return record;
}

// The door keeps its visit register in the folder up to the first blank of
// its command line; only a door folder with a blank tells the two apart.
bool CheckRegisterFolder(const CommandLineValues& command, CheckReport& report) {
  // Without a RegisterDirectory the door folder itself is used, and the equal paths end the check.
  // With a door folder such as "/srv/my door" the part up to the blank is /srv/my, which differs
  // from DoorPath.
  const std::string kept = command.RegisterDirectory.value_or(command.DoorPath);
  if (kept == command.DoorPath) return true;
  std::error_code error;
  // With the error_code argument a path that cannot be examined counts as no folder and does not
  // throw.
  bool exists = std::filesystem::is_directory(ResolvePath(kept), error);
  report.Problem("the door folder " + command.DoorPath +
                     " holds a blank: the door keeps its visit register in the folder up to the "
                     "first blank, " + kept + (exists ? ", and would write it there" : ", which is missing"),
                 exists ? "" : ProgramError(ErrorNumber::PathNotFound));
  // False is returned even if the shorter folder exists: CheckVisit is given DoorPath, and that is
  // not where the door would keep its register.
  return false;
}

void CheckVisit(const std::string& doorDir, const PlayerRecord& record, CheckReport& report) {
  std::optional<std::vector<VisitRecord>> visits;
  try {
    visits = ReadRegister(doorDir);
  } catch (const AdminFailure& failure) {
    report.Problem(failure.Message, "");
    return;
  }
  // Register names are compared at full length, so the caller's name is first padded to
  // VisitNameWidth; without that a shorter name would match no record.
  std::string name = PadText(record.CallerName, VisitNameWidth);
  // No register, or one without this name, falls through to the last line: the caller has not come
  // in yet.
  if (visits) {
    for (const VisitRecord& v : *visits) {
      if (v.Name != name) continue;
      // Only a stamp equal to today's bars the caller; an earlier date lets them in. The first
      // record with the name settles it, since the loop returns after it.
      if (v.Stamp == TodayStampNow()) {
        report.Note(QuotedText(name) + " came in today and is turned away until tomorrow; "
                    "'pawnshop-admin register forget' lets them in again");
      } else {
        report.Ok("visit register: " + QuotedText(name) + " last came in on " +
                  StampText(v.Stamp) + ", may enter today");
      }
      return;
    }
  }
  report.Ok("visit register: " + QuotedText(name) + " has not come in yet, may enter today");
}

int Run(Arguments& args, std::ostream& out) {
  std::vector<std::string> words = args.Positionals(2, 2);
  // The range 0 to 99 is enforced before the cast, so narrowing to int loses nothing.
  int node = static_cast<int>(args.WholeNumber(words[1], "NODE", 0, 99));
  // The door's own command-line reading gives the configuration's name,
  // with relative folders taken from here as the door takes them from where
  // it is started.
  const std::string startFolder = DosCurrentDirectory();
  // DOOR_DIR /srv/door and node 1 become the text "/CP/srv/door /N1", so folder and node go
  // through the door's own parser and the checks below work on its result. The number is printed
  // from the int, so "01" is passed on as 1.
  CommandLineValues command =
      ParseCommandLine("/CP" + words[0] + " /N" + std::to_string(node), startFolder).Values;

  CheckReport report(out);
  NoteRelative("the door folder", words[0], command.DoorPath, report);
  std::error_code error;
  // A missing folder is reported by itself, as the configuration is looked for inside it. In the
  // same way a configuration that cannot be read ends the checks, because it names the game folder
  // that holds the player file and the drop file.
  if (!std::filesystem::is_directory(ResolvePath(command.DoorPath), error)) {
    report.Problem("the door folder " + command.DoorPath + " is missing",
                   "Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating...");
  } else if (std::optional<ConfigurationValues> config =
                 CheckConfiguration(command.NodeConfigFile, startFolder, report)) {
    CheckFolders(*config, report);
    // The door stops at the first problem; the player file and the drop
    // file are checked apart so that one run names both.
    std::optional<PlayerFileView> players = CheckPlayerFile(*config, report);
    std::optional<DropFileValues> drop = CheckDropFile(*config, command.NodeNumber, report);
    bool registerFolder = CheckRegisterFolder(command, report);
    // The record can be compared only when both files were read, and the visit only when a record
    // matched and DoorPath is the register's folder.
    if (players && drop) {
      std::optional<PlayerRecord> record = CheckRecord(*players, *drop, report);
      if (record && registerFolder) CheckVisit(command.DoorPath, *record, report);
    }
  }
  if (report.Problems() == 0) {
    out << "no problems found: the door starts for node " << node << "\n";
    return AdminExit::Ok;
  }
  out << report.Problems() << (report.Problems() == 1 ? " problem" : " problems")
      << " found for node " << node << "\n";
  return AdminExit::Problem;
}

}  // namespace

// A const at namespace scope is private to its file unless it was declared extern first; the
// declaration in AdminCommand.h makes this one visible to the linker. The initializers follow the
// field order of AdminCommand.
const AdminCommand ConfigCheckCommand{
    "config check", "DOOR_DIR NODE",
    "Reads a node's files as the door's start-up does and says in plain words what is wrong.",
    "DOOR_DIR and NODE are what the door gets after /CP and /N. Relative folders (DOOR_DIR,\n"
    "configuration lines 1 and 2) are taken from the current folder, as the door takes them\n"
    "from the folder it is started in, and every file is named as the door will use it.\n"
    "Checked in the door's order: DOOR_DIR/BRIMOX<NODE>.DAT and its 7 lines; PLAYER.DAT in\n"
    "the game folder of its line 1; the drop file INFO.<NODE> there and its 14 lines; the\n"
    "record that the drop file's line 1 picks, whose name must match line 6; a DOOR_DIR\n"
    "with a blank (the door keeps its visit register in the folder up to it). Each problem\n"
    "is said in plain words with the message the door would log. Notes tell where the\n"
    "error log goes, what line the caller is on, and whether the caller was turned away\n"
    "today. Nothing is written.\n\n"
    "Exit status: 0 no problem found, 1 a problem found, 2 bad arguments.\n",
    Run};
