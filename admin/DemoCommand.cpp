// demo: a door folder and a game folder to play the shop in local mode,
// written as a sysop and VARN would leave them for node 1.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "admin/AdminCommand.h"
#include "admin/Arguments.h"
#include "admin/DoorUser.h"
#include "admin/PlayerFileView.h"
#include "admin/TextForSysop.h"
#include "door/CommandLine.h"
#include "door/DropFileFormat.h"
#include "door/PlayerRecord.h"
#include "platform/DosFiles.h"
#include "platform/FileOwners.h"
#include "platform/ProgramPath.h"
#include "shop/ItemCatalogue.h"
#include "shop/VisitRegister.h"

namespace {

// The config and drop file names follow from this number, but the /N1 of the play line and the
// "node 1" in the configuration's message are written out by hand and must change along with it.
constexpr int16_t DemoNode = 1;
constexpr int16_t DemoMinutes = 60;
constexpr const char* DemoAnsi = "3";  // above 2: the caller's terminal takes ANSI

// Rich, poor, strong, weak, and a name in the host game's colour codes.
// Item names are the catalogue's; the host game's own names for items 0
// and 1 are given here. DemoRecord pads the texts to their widths.
const PlayerRecord DemoPlayers[] = {
    {.PlayerName = "Goldwin", .CallerName = "Goldwin the Rich", .HitPoints = 120, .MaxHitPoints = 120,
     .WeaponNumber = 7, .ForestFights = 15, .PlayerFights = 3, .GoldOnHand = 3000000,
     .GoldInBank = 20000000, .Defence = 60, .Strength = 95, .Charm = 12, .Level = 9,
     .ArmourNumber = 7, .Gems = 14, .Experience = 450000},
    {.PlayerName = "Pip", .CallerName = "Pip Pauper", .HitPoints = 12, .MaxHitPoints = 15,
     .WeaponNumber = 0, .WeaponName = "Mighty Fists", .ForestFights = 20, .PlayerFights = 3,
     .GoldOnHand = 17, .GoldInBank = 0, .Defence = 1, .Strength = 3, .Charm = 2, .Level = 1,
     .ArmourName = "Buck Nekkid", .ArmourNumber = 0, .Gems = 0, .Experience = 25},
    {.PlayerName = "Brunhild", .CallerName = "Brunhild Stonearm", .HitPoints = 9500,
     .MaxHitPoints = 9500, .WeaponNumber = 15, .ForestFights = 10, .PlayerFights = 2,
     .GoldOnHand = 12000, .GoldInBank = 250000, .Defence = 1300, .Strength = 2400, .Charm = 20,
     .Level = 14, .ArmourNumber = 15, .Gems = 40, .Experience = 90000000},
    {.PlayerName = "Wimbly", .CallerName = "Wimbly Weakling", .HitPoints = 4, .MaxHitPoints = 22,
     .WeaponNumber = 1, .WeaponName = "Stick", .ForestFights = 18, .PlayerFights = 3,
     .GoldOnHand = 700, .GoldInBank = 150, .Defence = 4, .Strength = 6, .Charm = 0, .Level = 2,
     .ArmourNumber = 2, .Gems = 1, .Experience = 300},
    {.PlayerName = "`$Ra`0zor", .CallerName = "Razor", .HitPoints = 48, .MaxHitPoints = 60,
     .WeaponNumber = 4, .ForestFights = 12, .PlayerFights = 1, .GoldOnHand = 9000,
     .GoldInBank = 40000, .Defence = 17, .Strength = 42, .Charm = 5, .Level = 6, .ArmourNumber = 3,
     .Gems = 3, .Experience = 30000},
};
// Taken from the table's size, so the --player limit for a new demo follows when a player is
// added; the words that describe the players in the messages and the help do not.
constexpr int DemoPlayerCount = sizeof DemoPlayers / sizeof DemoPlayers[0];

// The catalogue's name for the item, where it has one.
std::string ItemName(int16_t number, const std::string& hostName, bool weapon) {
  // The number indexes the catalogue without a check, so the weapon and armour numbers of every
  // demo player must stay within its rows.
  const CatalogueRow& row = ItemCatalogue[number];
  const char* name = weapon ? row.WeaponName : row.ArmourName;
  // An empty catalogue name falls back to the text in the player's own entry. That is why Pip,
  // with weapon 0 and armour 0, brings both names along, while Goldwin, with 7 and 7, gives
  // neither.
  return *name ? name : hostName;
}

// Works on a copy, so DemoPlayers keeps its short texts. The player file and the first drop file
// both take their player through here, which keeps the names in the two the same.
PlayerRecord DemoRecord(PlayerRecord r) {
  r.PlayerName = PadText(r.PlayerName, 20);
  r.CallerName = PadText(r.CallerName, 50);
  // The name is chosen before it is padded, so it gets the full 20 characters whether it came from
  // the catalogue or from the table.
  r.WeaponName = PadText(ItemName(r.WeaponNumber, r.WeaponName, true), 20);
  r.ArmourName = PadText(ItemName(r.ArmourNumber, r.ArmourName, false), 20);
  return r;
}

// The one place where file names are joined to the folders. Door and Game are siblings under the
// same directory, and ShowHowToPlay relies on that for its relative path.
struct DemoPaths {
  std::string Door, Game;  // absolute, no final slash
  std::string Config() const { return Door + "/" + NodeConfigName(DemoNode); }
  std::string DropFile() const { return Game + "/" + DropFileName(DemoNode); }
  std::string PlayerFile() const { return Game + "/PLAYER.DAT"; }
};

// The paths go into the configuration file and the play line, both of which may be used from
// another current directory, so they are made absolute. Normalising works on the text alone and
// follows no links: "." in /home/a becomes "/home/a/", loses its slash below and yields
// "/home/a/door" and "/home/a/game".
DemoPaths PathsOf(const std::string& dir) {
  std::filesystem::path base = std::filesystem::absolute(dir).lexically_normal();
  std::string text = base.string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return {text + "/door", text + "/game"};
}

// Expects the folder to exist. A RuntimeError raised in here is not handled on the spot: Run
// catches it and turns it into the command's own failure.
void WriteFile(const std::string& path, std::string_view bytes) {
  DosFile file = DosFile::Open(path, OpenMode::Output);
  file.Write(bytes);
  file.Close();
}

// A folder that is already there is kept and not reported. Missing parents are made too, so DIR
// itself comes into being with DIR/door. The error_code overloads are used so that a failure
// leaves as an AdminFailure naming the folder and not as a filesystem_error.
void MakeFolder(const std::string& path, std::ostream& out) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return;
  if (!std::filesystem::create_directories(path, error) || error) {
    throw AdminFailure{AdminExit::Problem, path + ": cannot make the folder: " + error.message()};
  }
  out << "made   " << path << "/\n";
}

// Lines 3 to 6 are not read by the door.
void WriteConfiguration(const DemoPaths& paths, std::ostream& out) {
  // The paths are held without a final slash, so it is added here. Each line ends in CR LF, as DOS
  // text does.
  std::string text = paths.Game + "/\r\n" + paths.Door + "/\r\n";
  for (int line = 3; line <= 6; ++line) text += "not used\r\n";
  text += "0\r\n";
  WriteFile(paths.Config(), text);
  out << "wrote  " << paths.Config() << "  (node 1: game folder " << paths.Game
      << "/, error log in " << paths.Door << "/)\n";
}

// Where the demo's caller sits: at the sysop's own keyboard, or on the
// door's standard input and output (a FOSSIL node: a pty, a socket).
enum class DemoLine { Local, Fossil };

// Local mode (port 0) or port 1 through FOSSIL, ANSI, an hour, no fairy:
// what VARN writes for such a caller.
void WriteDropFile(const DemoPaths& paths, int recordNumber, const PlayerRecord& player, DemoLine line,
                   std::ostream& out) {
  // Only two fields and the message depend on this: the port, "0" or "1", and the later of the two
  // "LOCAL" texts, which becomes "FOSSIL". The earlier "LOCAL" stays in both modes.
  const bool fossil = line == DemoLine::Fossil;
  // The order of the entries is the format, so nothing may be inserted or left out. Player numbers
  // count from 1 on the command line but from 0 here: --player 2 is written as "1". The names
  // arrive padded for the player record and are trimmed again.
  std::vector<std::string> lines = {
      std::to_string(recordNumber - 1), DemoAnsi, "0", "", "", TrimRight(player.PlayerName),
      TrimRight(PadText(player.CallerName, 30)), "LOCAL", fossil ? "1" : "0", "0", "0",
      fossil ? "FOSSIL" : "LOCAL", "0", "0"};
  WriteFile(paths.DropFile(), BuildDropFile(lines, 0, DemoMinutes));
  out << "wrote  " << paths.DropFile() << "  (player " << recordNumber << " "
      << QuotedText(player.PlayerName) << (fossil ? ", FOSSIL on standard input and output" : ", local mode")
      << ", ANSI, " << DemoMinutes << " minutes)\n";
}

// Records are laid end to end in the table's order, so a player's place in DemoPlayers is the
// number --player takes. All are encoded in memory before the file is opened, so a failure while
// encoding leaves an existing file as it was.
void WritePlayerFile(const DemoPaths& paths, std::ostream& out) {
  std::string bytes;
  for (const PlayerRecord& p : DemoPlayers) bytes += EncodePlayerRecord(DemoRecord(p));
  WriteFile(paths.PlayerFile(), bytes);
  out << "wrote  " << paths.PlayerFile() << "  (" << DemoPlayerCount
      << " players: rich, poor, strong, weak, colour-coded name)\n";
}

// A register file that is not there is passed over silently, so this also suits a new demo and may
// be run twice.
void ResetRegister(const DemoPaths& paths, std::ostream& out) {
  for (const std::string& path : {VisitCountPath(paths.Door), VisitRecordsPath(paths.Door)}) {
    if (!DosFileExists(path)) continue;
    DosDelete(path);
    out << "removed " << ResolvePath(path) << "  (the visit register starts afresh)\n";
  }
}

// The drop file is not asked for: --player or --fossil can write it again from the player file,
// whereas these two are needed for that and for the door's setup.
bool DemoExists(const DemoPaths& paths) {
  return DosFileExists(paths.Config()) && DosFileExists(paths.PlayerFile());
}

// Run asks this only after DemoExists has said no, so a yes then means a partial set. With
// PLAYER.DAT alone, for instance, Run refuses to go on without --force and the file is not
// overwritten by surprise.
bool AnyDemoFile(const DemoPaths& paths) {
  return DosFileExists(paths.Config()) || DosFileExists(paths.PlayerFile()) ||
         DosFileExists(paths.DropFile());
}

// Player N as the demo's player file holds it now.
PlayerRecord StoredPlayer(const DemoPaths& paths, int n) {
  // Read from the file and not from DemoPlayers, since the table holds only the starting values
  // and the records may have changed since.
  PlayerFileView file = ReadPlayerFile(paths.PlayerFile());
  // Only the upper end is tested, because Run has already held n to 1 or more. With five records,
  // n = 5 reads Records[4] and n = 6 is refused.
  if (n > file.RecordCount) {
    throw AdminFailure{AdminExit::Problem, paths.PlayerFile() + " holds " +
                                               std::to_string(file.RecordCount) +
                                               " players; there is no player " + std::to_string(n)};
  }
  return file.Records[n - 1];
}

// The folders must come first, as the files are opened inside them. Existing files are written
// over. The player number indexes DemoPlayers directly, so the caller must have checked it against
// DemoPlayerCount.
void WriteWholeDemo(const DemoPaths& paths, int player, DemoLine line, std::ostream& out) {
  MakeFolder(paths.Door, out);
  MakeFolder(paths.Game, out);
  WriteConfiguration(paths, out);
  WritePlayerFile(paths, out);
  WriteDropFile(paths, player, DemoRecord(DemoPlayers[player - 1]), line, out);
  ResetRegister(paths, out);
}

// The door as this tool's install placed it: beside the tool in the build
// tree, or in the games folder below the tool's prefix; else as PATH finds it.
std::string InstalledDoor() {
  namespace fs = std::filesystem;
  std::error_code error;
  // The door is looked for relative to the running tool, not to the current directory. When the
  // tool's own path cannot be told, the bare name is returned and the shell has to find it.
  const fs::path tool = RunningProgramPath();
  if (tool.empty()) return "pawnshop";
  // For a tool at /opt/x/bin/tool the candidates are /opt/x/bin/pawnshop and then pawnshop in the
  // games folder under /opt/x. The first regular file wins; a candidate that is missing or cannot
  // be looked at is passed over without an exception.
  for (const fs::path& door : {tool.parent_path() / "pawnshop",
                               tool.parent_path().parent_path() / PAWNSHOP_GAMESDIR / "pawnshop"}) {
    if (fs::is_regular_file(door, error)) return door.lexically_normal().string();
  }
  return "pawnshop";
}

// The door's register folder ends at the first blank of its command line,
// so a folder with a blank is given from the game folder, as VARN starts it.
void ShowHowToPlay(const DemoPaths& paths, std::ostream& out) {
  // For /tmp/my demo the line becomes cd '/tmp/my demo/game' followed by /CP../door, which has no
  // blank in it. The relative form holds only because the line changes to the game folder first.
  bool blank = paths.Door.find(' ') != std::string::npos;
  out << "play:  cd " << (blank ? "'" + paths.Game + "'" : paths.Game) << " && " << InstalledDoor() << " /CP"
      << (blank ? std::string("../door") : paths.Door) << " /N1\n";
}

// Run as root for a BBS's user: the demo's folders and files become that
// user's, with the user's own group, as the door run as that user needs.
void GiveToUser(const DemoPaths& paths, const DoorUser& user, std::ostream& out) {
  // Both folders are listed in full before any owner is changed, so a folder that cannot be opened
  // stops the command while the ownership is still as it was.
  std::vector<std::string> given;
  for (const std::string& folder : {paths.Door, paths.Game}) {
    given.push_back(folder);
    DIR* dir = opendir(folder.c_str());
    if (!dir) throw AdminFailure{AdminExit::Problem, folder + ": " + std::strerror(errno)};
    // Takes every regular file directly in the folder, not only the demo's own. Links, subfolders
    // and the entries "." and ".." fail the S_ISREG test, because the entry is looked at without
    // following links.
    while (dirent* entry = readdir(dir)) {
      struct stat st;
      if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        given.push_back(folder + "/" + entry->d_name);
    }
    closedir(dir);
  }
  // lchown acts on the name itself and never on the target of a link. A failure part way leaves
  // the earlier entries with their new owner.
  for (const std::string& path : given) {
    if (lchown(path.c_str(), user.Uid, user.Gid) != 0)
      throw AdminFailure{AdminExit::Problem, path + ": cannot give it to " + user.Name + ": " + std::strerror(errno)};
  }
  // The list also holds the two folders, hence the 2 taken off: a new demo's three files and two
  // folders make five entries and are reported as 3 files.
  out << "owner  " << user.Name << " (group " << GroupName(user.Gid) << "): " << paths.Door << "/, " << paths.Game
      << "/ and the " << given.size() - 2 << " files in them\n";
}

// The user named by --user; only root may give files away.
std::optional<DoorUser> UserToOwn(Arguments& args) {
  // Run calls this before it writes anything, so an unknown name or a missing right leaves the
  // disk untouched. Naming oneself is allowed without root.
  std::optional<std::string> name = args.TakeValue("--user");
  if (!name) return std::nullopt;
  std::optional<DoorUser> user = FindUser(*name);
  // The user is dereferenced just below, so Fail must not return.
  if (!user) args.Fail("no user " + QuotedText(*name) + " on this system");
  if (geteuid() != 0 && user->Uid != geteuid())
    throw AdminFailure{AdminExit::Problem, "only root may write the demo for another user; run it as " +
                                               user->Name + ", or as root"};
  return user;
}

// The command either writes the whole demo or changes an existing one, and which it is depends on
// --force and DemoExists. The options are taken off the arguments before the one positional word
// is asked for.
int Run(Arguments& args, std::ostream& out) {
  bool force = args.TakeFlag("--force");
  bool resetRegister = args.TakeFlag("--reset-register");
  const DemoLine line = args.TakeFlag("--fossil") ? DemoLine::Fossil : DemoLine::Local;
  std::optional<std::string> playerText = args.TakeValue("--player");
  std::optional<DoorUser> owner = UserToOwn(args);
  std::vector<std::string> words = args.Positionals(1, 1);
  // The wide limit is for an existing demo, whose player file may hold more records than the
  // table; StoredPlayer checks against the real count. For a new demo the narrower test below
  // applies, so --player 6 passes here and is refused there.
  int player = playerText ? static_cast<int>(args.WholeNumber(*playerText, "--player", 1, 32768))
                          : 1;
  DemoPaths paths = PathsOf(words[0]);

  try {
    if (force || !DemoExists(paths)) {
      if (!force && AnyDemoFile(paths)) {
        throw AdminFailure{AdminExit::Problem,
                           words[0] + " already holds some of the demo's files but not all; "
                                      "--force writes the whole demo over them"};
      }
      // Must stand before WriteWholeDemo, which indexes the table with this number and would
      // already have made folders and files.
      if (player > DemoPlayerCount) {
        args.Fail("--player must be from 1 to " + std::to_string(DemoPlayerCount));
      }
      WriteWholeDemo(paths, player, line, out);
    } else if (!playerText && !resetRegister && line == DemoLine::Local && !owner) {
      // With nothing asked for, the existing demo is left alone and the sysop is told which
      // options would act on it.
      throw AdminFailure{AdminExit::Problem,
                         words[0] + " already holds a demo; --player N, --fossil, --reset-register and "
                                    "--user change it, --force writes it afresh"};
    } else {
      // The drop file is written whole each time, so nothing carries over from the previous one:
      // --fossil alone goes back to player 1, and --player alone goes back to local mode.
      if (playerText || line == DemoLine::Fossil)
        WriteDropFile(paths, player, StoredPlayer(paths, player), line, out);
      if (resetRegister) ResetRegister(paths, out);
    }
    // Last of the steps that touch the disk, so that files just written by root are found in the
    // folders and handed over as well.
    if (owner) GiveToUser(paths, *owner, out);
  } catch (const RuntimeError& error) {
    throw AdminFailure{AdminExit::Problem, "the demo could not be written: " + ErrorText(error)};
  }
  ShowHowToPlay(paths, out);
  return AdminExit::Ok;
}

}  // namespace

// The help repeats the file names, the number of players and the minutes as plain text, so a
// change to the constants or the table above has to be made here too.
const AdminCommand DemoCommand{
    "demo", "DIR [--player N] [--fossil] [--reset-register] [--user NAME] [--force]",
    "Writes a demo to play the shop in local mode: DIR/door and DIR/game for node 1.",
    "DIR/door/BRIMOX1.DAT   the door's configuration for node 1, pointing at DIR/game/\n"
    "DIR/game/PLAYER.DAT    five players: 1 rich, 2 poor, 3 strong, 4 weak,\n"
    "                       5 with VARN's backtick colour codes in the name\n"
    "DIR/game/INFO.1        the drop file VARN would write: local mode (port 0), ANSI,\n"
    "                       60 minutes, no fairy, player 1 unless --player says\n"
    "Folders are made as needed. When DIR holds no demo yet the whole demo is written;\n"
    "when it does, only what the options ask for:\n"
    "  --player N         writes a fresh INFO.1 for player N of the demo's PLAYER.DAT\n"
    "  --fossil           the same, with the caller on the door's standard input and output\n"
    "                     (port 1, FOSSIL): for a socket from socat, inetd or systemd\n"
    "  --reset-register   removes the door's visit register (DIR/door/PAWN.AMT, PAWN.DAT),\n"
    "                     so every caller may enter again today\n"
    "  --user NAME        gives DIR/door, DIR/game and their files to NAME and NAME's group\n"
    "                     (as root), for a door run as that user (xinetd user=, systemd User=)\n"
    "  --force            writes the whole demo again, players and register included\n"
    "Every file written or removed is named on the output, and the last line tells\n"
    "how to play it, with the door as this install placed it.\n\n"
    "Exit status: 0 written, 1 a file could not be written, 2 bad arguments.\n",
    Run};
