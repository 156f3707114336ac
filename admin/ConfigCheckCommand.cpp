// config check: reads a node's configuration, drop file and player record
// the way the door's start-up does, and says in plain words what would stop
// the door, with the line the door would put in its error log.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <set>

#include "admin/AdminCommand.h"
#include "admin/Arguments.h"
#include "admin/DoorUser.h"
#include "admin/PlayerFileView.h"
#include "admin/RegisterView.h"
#include "admin/TextForSysop.h"
#include "door/CommandLine.h"
#include "door/ConfigurationFile.h"
#include "door/DropFileFormat.h"
#include "door/Text.h"
#include "platform/DosFiles.h"
#include "platform/LocalSocket.h"
#include "platform/SerialKit.h"
#include "platform/TelnetChoice.h"
#include "shop/VisitRegister.h"

namespace {

class CheckReport {
 public:
  explicit CheckReport(std::ostream& out) : out_(out) {}
  void Ok(const std::string& text) { out_ << "ok       " << text << "\n"; }
  void Note(const std::string& text) { out_ << "note     " << text << "\n"; }
  // The door starts, but runs in a way the sysop may not want.
  void Warning(const std::string& text) {
    ++warnings_;
    out_ << "WARNING  " << text << "\n";
  }
  // doorMessage: what the door would write to its error log and stop with.
  void Problem(const std::string& text, const std::string& doorMessage) {
    ++problems_;
    out_ << "PROBLEM  " << text << "\n";
    if (!doorMessage.empty()) out_ << "         the door stops and logs: " << doorMessage << "\n";
  }
  // A problem the door meets later than at start-up, or does not stop for:
  // what it does then.
  void ProblemWhere(const std::string& text, const std::string& doorDoes) {
    ++problems_;
    out_ << "PROBLEM  " << text << "\n";
    out_ << "         " << doorDoes << "\n";
  }
  int Problems() const { return problems_; }
  int Warnings() const { return warnings_; }

 private:
  std::ostream& out_;
  int problems_ = 0;
  int warnings_ = 0;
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

// "C:\VARN\" and the like: Linux has no drives, so the door takes it as a
// relative folder named "C:".
bool IsDosDrivePath(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

void NoteFolder(const std::string& what, const std::string& written, const std::string& taken,
                const std::string& doorDoes, CheckReport& report) {
  if (!IsDosDrivePath(written)) {
    NoteRelative(what, written, taken, report);
    return;
  }
  report.ProblemWhere(what + " " + written + " is a DOS drive path: Linux has no drive letters, so the door "
                      "takes it as a folder named " + written.substr(0, 2) + " below the folder it is started in, " +
                      Shown(taken) + "; give the Linux folder, ending in /",
                      doorDoes);
}

// The configuration as the door parses it; whether line 1 is a DOS drive
// path that names no game folder here (the one problem, said once).
struct CheckedConfiguration {
  ConfigurationValues Values;
  bool GameFolderLost = false;
};

std::optional<CheckedConfiguration> CheckConfiguration(const std::string& path, const std::string& startFolder,
                                                       CheckReport& report) {
  auto lines = ReadLines(path, ConfigurationLines, ConfigurationMaxBytes, "the node configuration",
                         "Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating...",
                         report);
  if (!lines) return std::nullopt;
  try {
    ConfigurationValues v = ParseConfiguration(*lines, startFolder);
    NoteFolder("configuration line 1,", DirectoryLine((*lines)[0]), v.GameDirectory,
               "the door looks for PLAYER.DAT there and, finding none, stops and logs: Invalid configuration "
               "file!!!, Terminating...",
               report);
    NoteFolder("configuration line 2,", DirectoryLine((*lines)[1]), v.FrameworkDirectory,
               "the door finds no BRIMOX1.DAT there and logs to BRIMOX.ERR in its current folder instead",
               report);
    report.Ok("configuration " + Shown(path) + ": game folder " + v.GameDirectory +
              ", error log folder " + v.FrameworkDirectory + ", IRQ " + std::to_string(v.PortIrq));
    const bool lost = IsDosDrivePath(DirectoryLine((*lines)[0])) && !DosFileExists(v.GameDirectory + "PLAYER.DAT");
    return CheckedConfiguration{v, lost};
  } catch (const RuntimeError& e) {
    report.Problem(ParseProblem(e, "the node configuration " + Shown(path), ConfigurationLines,
                                lines->size()),
                   ProgramError(e.Number));
    return std::nullopt;
  }
}

bool FolderIsThere(const std::string& dosFolder) {
  std::error_code error;
  return std::filesystem::is_directory(Shown(dosFolder), error);
}

void CheckFolders(const ConfigurationValues& v, CheckReport& report) {
  if (DosFileExists(v.FrameworkDirectory + "BRIMOX1.DAT")) {
    report.Ok("error log " + Shown(v.FrameworkDirectory + "BRIMOX.ERR"));
  } else if (!FolderIsThere(v.FrameworkDirectory)) {
    report.Note("the error log folder " + v.FrameworkDirectory + " (configuration line 2) is missing: the door "
                "logs to BRIMOX.ERR in its current folder (VARN's folder, or the door's after start-up)");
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
  if (d.PortNumber == 0) return "local mode (port 0): the sysop's keyboard is the caller's";
  if (d.UseFossil == 1) return "the caller's line on standard input and output (FOSSIL)";
  std::string device = SerialKit::DeviceInEnvironment(d.PortNumber);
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
    if (d.PortNumber == 0) {
      report.Warning("drop-file line 9 is port 0, local mode: whoever is on the terminal the door is started on "
                     "has the sysop's keys (F1 and F2 add and take minutes, F3 and F4 end the visit); behind a "
                     "BBS or a front end give port 1 and FOSSIL (lines 9 and 12), the caller's line on standard "
                     "input and output");
    }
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

// What the door does where its user may not go: each file step waits six
// times a second apart and then gives up.
constexpr const char* kCallerTold = "\"Program ERROR, please notify the SysOp ...\"";

std::string WaitsAndLogs(const std::string& when, const std::string& file, const std::string& rest = {}) {
  return when + ", the door waits 6 s (\"Waiting for file access\" on row 25), " + rest +
         "then logs File access error #70, the line before it naming " + file;
}

std::string LogLost(const std::string& log) {
  return "every line the door logs waits 6 s for " + log +
         " and then goes to the system log instead (journalctl -t pawnshop)";
}

// Whom the door runs as: the user asked for; else, run as root, the door
// folder's owner, or when that is root the owner of the drop file, which
// VARN writes for each caller as the user it starts the door as.
DoorUser ChooseUser(const std::optional<DoorUser>& asked, const std::string& doorDir, const std::string& dropFile,
                    CheckReport& report) {
  if (asked) return *asked;
  if (geteuid() != 0) return ProcessUser();
  struct stat folder, drop;
  if (stat(doorDir.c_str(), &folder) == 0 && folder.st_uid != 0) {
    DoorUser user = UserWithId(folder.st_uid, folder.st_gid);
    report.Note("run as root: checked as " + user.Name + ", the door folder's owner (--user NAME checks as "
                "the user the BBS starts the door as)");
    return user;
  }
  if (stat(dropFile.c_str(), &drop) == 0 && drop.st_uid != 0) {
    DoorUser user = UserWithId(drop.st_uid, drop.st_gid);
    report.Note("run as root, and the door folder is root's: checked as " + user.Name + ", who owns the drop "
                "file that VARN writes for each caller (--user NAME checks as another)");
    return user;
  }
  report.Note("run as root, and the door folder and the drop file are root's: checked as root, who may write "
              "everything; --user NAME checks as the user the BBS starts the door as");
  return UserWithId(0, 0);
}

// A file the door opens for reading and writing, or makes when missing.
std::string WriteOrMakeProblem(const DoorUser& user, const std::string& path, const std::string& folder) {
  std::error_code error;
  if (std::filesystem::exists(path, error)) return AccessProblem(user, path, MayRead | MayWrite);
  return FolderWriteProblem(user, folder);
}

// The error log that the door appends to once it runs in its folder.
std::string ErrorLogProblem(const DoorUser& user, const ConfigurationValues& v, const std::string& doorDir,
                            std::string& log) {
  std::string folder = DosFileExists(v.FrameworkDirectory + "BRIMOX1.DAT") ? Shown(v.FrameworkDirectory) : doorDir + "/";
  log = folder + "BRIMOX.ERR";
  std::error_code error;
  if (std::filesystem::exists(log, error)) return AccessProblem(user, log, MayWrite);
  return FolderWriteProblem(user, folder);
}

// What the door's user may do, in the door's order: read the configuration
// and the drop file, read and write the player file, the visit register, the
// console socket and the error log in the door folder, and the drop file's
// rewrite in the game folder.
void CheckAccess(const DoorUser& user, const CommandLineValues& command, const ConfigurationValues& v, int node,
                 CheckReport& report) {
  const std::string doorDir = ResolvePath(command.DoorPath);
  const std::string config = Shown(command.NodeConfigFile);
  const std::string players = Shown(v.GameDirectory + "PLAYER.DAT");
  const std::string drop = Shown(v.GameDirectory + DropFileName(static_cast<int16_t>(node)));
  const std::string gameDir = Shown(v.GameDirectory);
  int before = report.Problems();
  // A folder on the way that is closed stops several files: said once.
  std::set<std::string> closedOnTheWay;
  auto problem = [&](const std::string& why, const std::string& what, const std::string& doorDoes) {
    bool onTheWay = why.starts_with(user.Name + " may not enter");
    if (!onTheWay || closedOnTheWay.insert(why).second) report.ProblemWhere(why + what, doorDoes);
  };
  std::string log;
  std::string logProblem = ErrorLogProblem(user, v, doorDir, log);
  std::string startLog = logProblem.empty() ? "" : "; " + LogLost(log);
  if (std::string p = AccessProblem(user, config, MayRead); !p.empty())
    problem(p, "", WaitsAndLogs("at start-up", config, "") +
                               " in the folder it is started in (its log folder is not known yet)");
  if (std::string p = AccessProblem(user, drop, MayRead); !p.empty())
    problem(p, "", WaitsAndLogs("at start-up", drop) + startLog);
  if (std::string p = AccessProblem(user, players, MayRead | MayWrite); !p.empty())
    problem(p, "", WaitsAndLogs("at start-up", players) + startLog);
  std::string registerDir = ResolvePath(command.RegisterDirectory.value_or(command.DoorPath));
  for (const std::string& path : {Shown(VisitCountPath(registerDir)), Shown(VisitRecordsPath(registerDir))}) {
    if (std::string p = WriteOrMakeProblem(user, path, registerDir); !p.empty()) {
      problem(p, ": the visit register " + path,
                          WaitsAndLogs("as the caller comes in", path, "tells the caller " + std::string(kCallerTold) + ", ") +
                              startLog);
      break;
    }
  }
  if (std::string p = FolderWriteProblem(user, doorDir); !p.empty())
    problem(p, ": the node's console socket " + doorDir + "/" + ConsoleSocketName(node),
                        "the door logs why and runs without it: 'pawnshop-admin nodes' and 'watch' cannot see the node");
  if (!logProblem.empty()) problem(logProblem, ": the error log " + log, LogLost(log));
  if (std::string p = FolderWriteProblem(user, gameDir, drop); !p.empty())
    problem(p, ": the drop file's rewrite through a new INFO$$$$." + std::to_string(node) + ".<pid> there",
                        WaitsAndLogs("as the caller leaves", gameDir + "INFO$$$$." + std::to_string(node) + ".<pid>",
                                     "tells the caller " + std::string(kCallerTold) + ", ") +
                            "; the drop file stays as VARN wrote it" + startLog);
  if (report.Problems() == before) report.Ok(user.Name + " may read and write every file and folder the door uses");
}

// A FOSSIL line's telnet as this environment sets it (the check run with the
// door's): a value the door does not know is taken as auto.
void CheckTelnetSetting(const DropFileValues& d, CheckReport& report) {
  const char* value = getenv(TelnetVariable);
  if (d.PortNumber == 0 || d.UseFossil != 1 || !value) return;
  TelnetSetting setting = ReadTelnetSetting(value);
  if (!setting.Problem.empty()) return report.Warning(setting.Problem);
  const char* says = setting.Choice == TelnetChoice::Off  ? "the caller's line speaks no telnet, whatever it is"
                     : setting.Choice == TelnetChoice::On ? "the caller's line speaks telnet, whatever it is"
                                                          : "telnet on a TCP socket, none on any other line";
  report.Ok(std::string(TelnetVariable) + "=" + value + ": " + says);
}

// A serial node's device, which the door opens itself: it must be there,
// and the door's user must read and write it.
void CheckSerialDevice(const DoorUser& user, const DropFileValues& d, CheckReport& report) {
  if (d.PortNumber == 0 || d.UseFossil == 1) return;
  const std::string port = std::to_string(d.PortNumber);
  // As the door finds it, when the check runs with the door's environment.
  const std::string device = SerialKit::DeviceInEnvironment(d.PortNumber);
  const char* doorLogs = "Serial port could not be opened!!!, Terminating...";
  struct stat st;
  if (device.empty()) {
    report.Problem("drop-file line 9 is port " + port + ", which names no serial device (" +
                       SerialKit::SerialDeviceVariable + " in the door's environment names one)",
                   doorLogs);
  } else if (stat(device.c_str(), &st) != 0) {
    report.Problem("the serial device " + device + " of port " + port + " is missing: " + std::strerror(errno),
                   doorLogs);
  } else if (!S_ISCHR(st.st_mode)) {
    report.Problem("the serial device " + device + " of port " + port + " is not a device", doorLogs);
  } else if (std::string p = AccessProblem(user, device, MayRead | MayWrite); !p.empty()) {
    report.Problem(p, doorLogs);
  } else {
    report.Ok(user.Name + " may open the serial device " + device + " of port " + port);
  }
}

// Earlier versions locked the node on a file of its own, which a folder, a
// FIFO, a link or another user's file in its place turned off in silence.
// Whatever lies there now stops nothing.
void NoteOldNodeLock(const CommandLineValues& command, CheckReport& report) {
  std::string old = ResolvePath(command.DoorPath) + "/pawnshop-node" + std::to_string(command.NodeNumber) + ".lock";
  struct stat st;
  if (lstat(old.c_str(), &st) != 0) return;
  report.Note(old + " is left from an earlier version and no longer used (the node is locked on " +
              Shown(command.NodeConfigFile) + "): it may be removed");
}

// The nodes that have a configuration in the door folder, in order.
std::vector<int> ConfiguredNodes(const std::string& doorDir) {
  std::set<int> nodes;
  DIR* dir = opendir(ResolvePath(doorDir).c_str());
  if (!dir) throw AdminFailure{AdminExit::Problem, doorDir + ": " + std::strerror(errno)};
  while (dirent* entry = readdir(dir)) {
    std::string name = UpperCase(entry->d_name);
    if (name.size() < 11 || name.size() > 12 || !name.starts_with("BRIMOX") || !name.ends_with(".DAT")) continue;
    std::string digits = name.substr(6, name.size() - 10);
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        NodeConfigName(static_cast<int16_t>(std::stoi(digits))) == name)
      nodes.insert(std::stoi(digits));
  }
  closedir(dir);
  return {nodes.begin(), nodes.end()};
}

int CheckNode(const std::string& doorDir, int node, const std::optional<DoorUser>& asked, std::ostream& out) {
  // The door's own command-line reading gives the configuration's name,
  // with relative folders taken from here as the door takes them from where
  // it is started.
  const std::string startFolder = DosCurrentDirectory();
  CommandLineValues command =
      ParseCommandLine("/CP" + doorDir + " /N" + std::to_string(node), startFolder).Values;

  CheckReport report(out);
  bool rootOnly = false;
  NoteFolder("the door folder", doorDir, command.DoorPath,
             "the door finds no configuration there and stops and logs: Configfile NOT FOUND or INVALID "
             "CommandLine Parameter!!!, Terminating...",
             report);
  std::error_code error;
  if (!std::filesystem::is_directory(ResolvePath(command.DoorPath), error)) {
    report.Problem("the door folder " + command.DoorPath + " is missing",
                   "Configfile NOT FOUND or INVALID CommandLine Parameter!!!, Terminating...");
  } else if (std::optional<CheckedConfiguration> checked =
                 CheckConfiguration(command.NodeConfigFile, startFolder, report)) {
    const ConfigurationValues* config = &checked->Values;
    CheckFolders(*config, report);
    // The door stops at the first problem; the player file and the drop
    // file are checked apart so that one run names both. In a drive path's
    // folder, that does not exist, neither is there to check.
    std::optional<PlayerFileView> players;
    std::optional<DropFileValues> drop;
    // A folder that is not there is said once, not once for each file in it.
    const bool gameFolder = checked->GameFolderLost || FolderIsThere(config->GameDirectory);
    if (!gameFolder) {
      report.Problem("the game folder " + config->GameDirectory + " (configuration line 1) is missing",
                     "Invalid configuration file!!!, Terminating...");
    } else if (!checked->GameFolderLost) {
      players = CheckPlayerFile(*config, report);
      drop = CheckDropFile(*config, command.NodeNumber, report);
    }
    bool registerFolder = CheckRegisterFolder(command, report);
    if (players && drop) {
      std::optional<PlayerRecord> record = CheckRecord(*players, *drop, report);
      if (record && registerFolder) CheckVisit(command.DoorPath, *record, report);
    }
    DoorUser user = ChooseUser(asked, ResolvePath(command.DoorPath),
                               Shown(config->GameDirectory + DropFileName(command.NodeNumber)), report);
    rootOnly = !asked && user.Uid == 0;
    if (gameFolder) CheckAccess(user, command, *config, node, report);
    if (drop) CheckSerialDevice(user, *drop, report);
    if (drop) CheckTelnetSetting(*drop, report);
    NoteOldNodeLock(command, report);
  }
  if (report.Problems() == 0) {
    const int warnings = report.Warnings();
    out << "no problems found"
        << (warnings == 0 ? "" : warnings == 1 ? " (1 warning above)" : " (" + std::to_string(warnings) + " warnings above)");
    // Root may do everything: a pass as root says nothing of the BBS's user.
    if (rootOnly) {
      out << ", checked as root only: the door starts for node " << node << " when run as root; a door run by "
          << "another user (xinetd user=, systemd User=, the BBS's user) needs --user NAME to be checked\n";
    } else {
      out << ": the door starts for node " << node << "\n";
    }
    return AdminExit::Ok;
  }
  out << report.Problems() << (report.Problems() == 1 ? " problem" : " problems")
      << " found for node " << node << "\n";
  return AdminExit::Problem;
}

int Run(Arguments& args, std::ostream& out) {
  std::optional<std::string> userName = args.TakeValue("--user");
  std::vector<std::string> words = args.Positionals(1, 2);
  std::optional<DoorUser> asked;
  if (userName && !(asked = FindUser(*userName))) args.Fail("no user " + QuotedText(*userName) + " on this system");
  if (words.size() == 2) return CheckNode(words[0], static_cast<int>(args.WholeNumber(words[1], "NODE", 0, 99)), asked, out);
  std::vector<int> nodes = ConfiguredNodes(words[0]);
  if (nodes.empty()) {
    out << "PROBLEM  the door folder " << words[0] << " holds no BRIMOX<node>.DAT\n"
        << "         the door stops and logs: Configfile NOT FOUND or INVALID CommandLine Parameter!!!, "
           "Terminating...\n";
    return AdminExit::Problem;
  }
  int exit = AdminExit::Ok;
  for (int node : nodes) {
    out << "node " << node << ":\n";
    if (CheckNode(words[0], node, asked, out) != AdminExit::Ok) exit = AdminExit::Problem;
  }
  return exit;
}

}  // namespace

const AdminCommand ConfigCheckCommand{
    "config check", "[--user NAME] DOOR_DIR [NODE]",
    "Reads a node's files as the door's start-up does and says in plain words what is wrong.",
    "DOOR_DIR and NODE are what the door gets after /CP and /N; without NODE every\n"
    "BRIMOX<n>.DAT in DOOR_DIR is checked. Relative folders (DOOR_DIR, configuration lines 1\n"
    "and 2) are taken from the current folder, as the door takes them from the folder it is\n"
    "started in, and every file is named as the door will use it.\n"
    "Checked in the door's order: DOOR_DIR/BRIMOX<NODE>.DAT and its 7 lines (a DOS drive\n"
    "path such as C:\\VARN\\ is named as one); PLAYER.DAT in the game folder of its line 1;\n"
    "the drop file INFO.<NODE> there and its 14 lines; the record that the drop file's line 1\n"
    "picks, whose name must match line 6; a DOOR_DIR with a blank (the door keeps its visit\n"
    "register in the folder up to it). Then what the door's user may do: read the\n"
    "configuration and the drop file, read and write PLAYER.DAT, write the door folder (visit\n"
    "register, console socket), the error log's folder and the game folder (the drop file's\n"
    "rewrite), worked out from each file's owner, group and mode and the user's groups (ACLs\n"
    "are not looked at). The door's user is NAME with --user; else the user running the\n"
    "check; run as root, the door folder's owner, or when that is root the drop file's owner.\n"
    "Each problem is said in plain words with what the door would do: the message it would\n"
    "log, the caller's wait. Notes tell where the error log goes, what line the caller is on,\n"
    "and whether the caller was turned away today; a warning, a door that starts but gives\n"
    "the sysop's keys to whoever is on its terminal (port 0). A serial node's device must be\n"
    "there and open to the door's user. The last line is the verdict; a pass as root over\n"
    "root's files says it checked root only. Nothing is written.\n\n"
    "Exit status: 0 no problem found (warnings aside), 1 a problem found, 2 bad arguments or\n"
    "no such user.\n",
    Run};
