// The sysop's commonest mistakes as pawnshop-admin config check names them
// and as the door meets them: files and folders the door's user may not
// write, local mode without a terminal. (Two doors given one node number:
// NodeLockTest.)
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "CallerSession.h"
#include "ShellCommand.h"
#include "ShopWorld.h"
#include "SyslogListener.h"
#include "TmuxPanes.h"
#include "VisitSteps.h"
#include "platform/LocalSocket.h"

namespace {

using namespace std::chrono;

// What a shell command prints; its exit status in `status`.
std::string Output(const std::string& command, int* status = nullptr) {
  ShellResult result = RunShell(command);
  if (status) *status = result.Exit;
  return result.Out;
}

// config check as root, as sysops run it: it checks as the door folder's
// owner, or the drop file's when the folder is root's.
std::string ConfigCheck(const ShopWorld& world) {
  return Output("'" + AdminBinary() + "' config check '" + world.fixture.DoorDir + "' 1 2>&1");
}

void GiveToRoot(const std::string& path, mode_t mode) {
  EXPECT_EQ(chown(path.c_str(), 0, 0), 0) << path;
  EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// The log's last two messages: the line that names the file, and the
// error's own line.
std::pair<std::string, std::string> LastTwo(const DoorFixture& fixture, const std::string& log) {
  auto lines = fixture.ReadLines(log);
  if (lines.size() < 2) return {};
  return {lines[lines.size() - 2].substr(19), lines.back().substr(19)};
}

// A file the door's user may not use: the check names it, and the door,
// run as that user, logs it on the line before its "File access error #70".
struct Refusal {
  const char* name;
  std::function<void(const ShopWorld&)> Make;
  std::function<std::string(const ShopWorld&)> Path;
  const char* Doing;          // what the door was doing, and with the file
  const char* CheckSays;
  bool VisitFirst;            // met when the caller leaves, not at start-up
  std::string (*Log)(const ShopWorld&);
};

void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

std::string DoorLog(const ShopWorld& world) { return world.ErrorLog(); }
// Before its configuration is read the door logs in the folder it was started in.
std::string StartFolderLog(const ShopWorld& world) { return world.fixture.Root + "/BRIMOX.ERR"; }

const Refusal Refusals[] = {
    {"PlayerFileOwnedByRoot", [](const ShopWorld& w) { GiveToRoot(w.PlayerFile(), 0644); },
     [](const ShopWorld& w) { return w.PlayerFile(); }, "loading the caller's record: opening %s to read and write",
     "nobody may not read and write", false, DoorLog},
    {"GameFolderOwnedByRoot", [](const ShopWorld& w) { GiveToRoot(w.fixture.GameDir, 0755); },
     [](const ShopWorld& w) { return w.DropFile().substr(0, w.DropFile().size() - 6) + "INFO$$$$.1."; }, "rewriting the drop file: making %s",
     "nobody may not write and enter the folder", true, DoorLog},
    {"ConfigurationReadableByRootOnly", [](const ShopWorld& w) { GiveToRoot(w.fixture.ConfigPath(1), 0600); },
     [](const ShopWorld& w) { return w.fixture.ConfigPath(1); }, "reading the node's configuration: opening %s to read",
     "nobody may not read",
     false, StartFolderLog},
};

class RefusedFile : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedFile, IsNamedByTheCheckAndByTheDoorsLog) {
  const Refusal& r = GetParam();
  ShopWorld world;
  auto door = world.DoorWithoutPrivileges();
  if (!door.Unreachable.empty()) GTEST_SKIP() << door.Unreachable;
  r.Make(world);
  std::string path = r.Path(world);

  std::string check = ConfigCheck(world);
  EXPECT_NE(check.find("PROBLEM  " + std::string(r.CheckSays)), std::string::npos) << check;
  EXPECT_NE(check.find("File access error #70, the line before it naming"), std::string::npos) << check;

  CallerSession caller(world.fixture, 1, r.VisitFirst, door.Prepare, door.Program);
  if (r.VisitFirst) {
    ASSERT_TRUE(caller.EnterShop());
    caller.process->Send("r");
    EXPECT_TRUE(caller.Expect("Program ERROR, please notify the SysOp ...", seconds(20)));
  }
  EXPECT_EQ(caller.process->WaitExit(seconds(30)), std::optional<int>(0));
  auto [named, error] = LastTwo(world.fixture, r.Log(world));
  EXPECT_EQ(error, "File access error #70");
  std::string doing = r.Doing;
  doing.replace(doing.find("%s"), 2, path);
  EXPECT_EQ(named.rfind(doing, 0), 0u) << named;
  EXPECT_NE(named.find(": Permission denied ("), std::string::npos) << named;
  EXPECT_NE(named.find("is root's, group root"), std::string::npos) << named;
  EXPECT_NE(named.find("the door runs as nobody)"), std::string::npos) << named;
  world.ExpectDropFileAsBefore();
}

INSTANTIATE_TEST_SUITE_P(Mistakes, RefusedFile, testing::ValuesIn(Refusals),
                         [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// The door folder copied as root: the register cannot be written, nor the
// log beside it, so both lines go to the system log with the node.
TEST(DoorFolderCopiedAsRoot, IsNamedByTheCheckAndLoggedToTheSystemLog) {
  ShopWorld world;
  auto door = world.DoorWithoutPrivileges();
  if (!door.Unreachable.empty()) GTEST_SKIP() << door.Unreachable;
  for (const auto& entry : std::filesystem::directory_iterator(world.fixture.DoorDir))
    GiveToRoot(entry.path().string(), 0644);
  GiveToRoot(world.fixture.DoorDir, 0755);
  SyslogListener syslog(world.fixture.Root);

  std::string check = ConfigCheck(world);
  for (const char* said : {"checked as nobody, who owns the drop file", "the visit register",
                           "the node's console socket", "the error log", "goes to the system log"})
    EXPECT_NE(check.find(said), std::string::npos) << said << "\n" << check;

  // The console socket's failure is logged first, and waited on as the log
  // cannot be written: the probe comes late.
  CallerSession caller(world.fixture, 1, false, door.Prepare, door.Program);
  EXPECT_TRUE(caller.process->AnswerAnsiProbe(seconds(20)));
  EXPECT_TRUE(caller.Expect("Program ERROR, please notify the SysOp ...", seconds(20)));
  EXPECT_EQ(caller.process->WaitExit(seconds(30)), std::optional<int>(0));
  EXPECT_FALSE(world.fixture.Exists(world.ErrorLog()));
  std::vector<std::string> logged = syslog.Received();
  ASSERT_EQ(logged.size(), 3u);
  std::string tag = " pawnshop[" + std::to_string(caller.process->Pid()) + "]: node 1: ";
  EXPECT_NE(logged[0].find(tag), std::string::npos) << logged[0];
  EXPECT_NE(logged[0].find(ConsoleSocketName(1)), std::string::npos) << logged[0];
  EXPECT_NE(logged[1].find(tag + "finding the caller in the visit register: opening " + world.fixture.DoorDir +
                           "/PAWN.AMT to read and write: Permission denied ("),
            std::string::npos)
      << logged[1];
  EXPECT_NE(logged[2].find(tag + "File access error #70"), std::string::npos) << logged[2];
  EXPECT_EQ(caller.process->Received().find("File access error"), std::string::npos);
  world.ExpectDropFileAsBefore();
}

// The door's user may write none of its files and there is no system log
// (a container): the lines go to standard error, the caller reads one line
// as the start-up gives up, and the door ends without waiting on the log again.
TEST(NoLogTakesTheLine, ItGoesToStandardErrorAndTheCallerReadsOneLine) {
  ShopWorld world;
  auto door = world.DoorWithoutPrivileges();
  if (!door.Unreachable.empty()) GTEST_SKIP() << door.Unreachable;
  for (const std::string& folder : {world.fixture.DoorDir, world.fixture.GameDir}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) GiveToRoot(entry.path().string(), 0644);
    GiveToRoot(folder, 0755);
  }
  const std::string errors = world.fixture.Root + "/stderr.txt";
  const std::string noSyslog = world.fixture.Root + "/no-syslog-here";
  auto prepare = [&, becomeUser = door.Prepare] {
    int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    setenv("PAWNSHOP_SYSLOG_SOCKET", noSyslog.c_str(), 1);
    becomeUser();
  };
  CallerSession caller(world.fixture, 1, false, prepare, door.Program);
  ASSERT_TRUE(caller.Expect("Program ERROR, please notify the SysOp ...", seconds(30)));
  auto told = steady_clock::now();
  EXPECT_EQ(caller.process->WaitExit(seconds(30)), std::optional<int>(0));
  // The local console's beep and pauses only: a wait for the log is 6 s.
  EXPECT_LT(steady_clock::now() - told, seconds(5));
  EXPECT_TRUE(OnlyTheErrorLine(caller.process->Received())) << testing::PrintToString(caller.process->Received());

  std::vector<std::string> lines;
  std::istringstream text(world.fixture.ReadFile(errors));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  const std::string tag = "pawnshop[" + std::to_string(caller.process->Pid()) + "]: node 1: ";
  ASSERT_GE(lines.size(), 2u) << world.fixture.ReadFile(errors);
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [&](const std::string& l) {
                           return l.starts_with(tag + "loading the caller's record: opening " + world.PlayerFile() +
                                                " to read and write: Permission denied (");
                         }),
            lines.end())
      << world.fixture.ReadFile(errors);
  EXPECT_EQ(lines.back(), tag + "File access error #70");
  EXPECT_FALSE(world.fixture.Exists(world.ErrorLog()));
  EXPECT_FALSE(world.fixture.Exists(world.fixture.Root + "/BRIMOX.ERR"));
  world.ExpectDropFileAsBefore();
}

// nodes run by a user who may not ask the node says so and exits 1; it
// never says that no node is running.
TEST(NodesAsAnotherUser, SaysItMayNotAskAndExitsOne) {
  if (geteuid() != 0) GTEST_SKIP() << "another user can be taken only as root";
  ShopWorld world;
  CallerSession caller(world.fixture);
  ASSERT_TRUE(caller.EnterShop());
  chmod(world.fixture.Root.c_str(), 0755);
  chmod(world.fixture.DoorDir.c_str(), 0755);
  // A copy the other user may run: the build folder may be closed to it.
  std::string admin = world.fixture.Root + "/pawnshop-admin";
  std::error_code ec;
  ASSERT_TRUE(std::filesystem::copy_file(AdminBinary(), admin, ec)) << ec.message();
  const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups '" + admin + "' ";
  int status = 0;
  // An emulator's script loads the program from the build folder, which may
  // be closed to that user: then nothing can be learnt here.
  std::string version = Output(asNobody + "--version 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "uid 65534 cannot run " << admin << ": " << version;
  std::string said = Output(asNobody + "nodes '" + world.fixture.DoorDir + "' 2>&1", &status);
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("node 1: not allowed"), std::string::npos) << said;
  EXPECT_NE(said.find("1 node in " + world.fixture.DoorDir +
                      " could not be asked (see above); ask as the door's own user or root"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("no node is running"), std::string::npos) << said;
  ASSERT_TRUE(caller.LeaveShop());
}

struct LocalRun {
  const char* name;
  bool onTerminal;
  const char* term;  // nullptr: unset
  const char* says;
};

void PrintTo(const LocalRun& r, std::ostream* out) { *out << r.name; }

class LocalModeWithoutATerminal : public testing::TestWithParam<LocalRun> {};

// Said on standard error and in the log, and the door ends at once instead
// of waiting unseen for keys.
TEST_P(LocalModeWithoutATerminal, IsSaidAndEndsAtOnce) {
  const LocalRun& run = GetParam();
  ShopWorld world;
  world.UseLocalMode();
  std::string message = std::string("Local mode needs a terminal: ") + run.says + "!!!, Terminating...";
  auto started = steady_clock::now();
  std::string err;
  std::vector<std::string> args = world.fixture.Args(1);
  std::vector<std::string> words;
  if (run.onTerminal) {
    // The pty's child gets TERM=xterm: env sets it again, or takes it away.
    if (run.term) {
      words = {std::string("TERM=") + run.term};
    } else {
      words = {"-u", "TERM"};
    }
    words.push_back(PawnshopBinary());
    words.insert(words.end(), args.begin(), args.end());
    PtyProcess door("/usr/bin/env", words, world.fixture.Root);
    ASSERT_TRUE(door.WaitFor(message, seconds(10))) << door.Received();
    EXPECT_EQ(door.WaitExit(), std::optional<int>(0));
  } else {
    std::string command = "cd '" + world.fixture.Root + "' && '" + PawnshopBinary() + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>&1 </dev/null | cat";
    ShellResult result = RunShell(command);
    err = result.Out;
    EXPECT_EQ(result.Exit, 0);
    EXPECT_NE(err.find("pawnshop: " + message), std::string::npos) << err;
  }
  EXPECT_LT(steady_clock::now() - started, seconds(10));
  EXPECT_EQ(world.LastLogMessage(), message);
  EXPECT_EQ(world.fixture.ReadFile(world.PlayerFile()), world.playerFileBefore);
  world.ExpectDropFileAsBefore();
}

const LocalRun LocalRuns[] = {
    {"NoTerminalOnStandardOutput", false, "xterm", "standard input and output are not a terminal"},
    {"TermUnset", true, nullptr, "TERM is not set"},
    {"TermDumb", true, "dumb", "the terminal TERM=dumb cannot place the cursor"},
};

INSTANTIATE_TEST_SUITE_P(Runs, LocalModeWithoutATerminal, testing::ValuesIn(LocalRuns),
                         [](const testing::TestParamInfo<LocalRun>& info) { return std::string(info.param.name); });

}  // namespace
