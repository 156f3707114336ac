// Every file call of a short visit faulted in turn, as a file system can fail
// under a door: for each N, the Nth call fails (ENOSPC, EACCES or EIO; once,
// or for good from there on) or the run ends there as if killed. After each
// run the files must hold what the host game and the next visit can live
// with: every other player's record as it was, the caller's record the old
// or the new one, the drop file whole, the visit register consistent; the
// next visit must leave no temporary file behind. Each visit runs in a child
// process on the fakes, so a kill is a real end of the process and a hang
// is caught by a wall-clock guard.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include "FaultyFileCalls.h"
#include "FileText.h"
#include "ShopTestRig.h"
#include "shop/VisitRegister.h"

namespace {

// Far beyond any visit on the fakes: only a door that never ends reaches it.
constexpr unsigned kHangSeconds = 120;
enum ChildExit { Visited = 0, EndedByPlan = 10, Threw = 11 };

// Enter, buy the first weapon on offer, leave.
constexpr std::string_view kVisitKeys = "kb1ykr";
// The next visit: turned away or let in, it leaves either way.
constexpr std::string_view kNextKeys = "kr";
const std::string kToday = "030524";

struct ChildRun {
  int Status = 0;  // as waitpid gives it
  std::vector<std::string> Labels;  // the file calls made, in order
  std::string Thrown;               // what an exception that left the visit said
};

// A visit in a child process under the plan, its clock at 10:mm on the day.
ChildRun VisitInChild(const ShopFiles& files, FaultPlan plan, std::string_view keys, int minute) {
  int report[2];
  if (pipe(report) != 0) throw std::runtime_error("pipe");
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    close(report[0]);
    alarm(kHangSeconds);
    // A log line written before the door knows its folder goes to the current one.
    if (chdir(files.Root.c_str()) != 0) _exit(Threw);
    int code = Visited;
    std::string labels, thrown;
    {
      FaultyFileCalls calls(plan, [] { _exit(EndedByPlan); });
      FileCallsInPlace inPlace(calls);
      try {
        ProgramRun run(files);
        run.host.clock.Set(2024, 3, 5, 10, minute, 0);
        static_cast<void>(run.Run(keys));
      } catch (const std::exception& e) {
        code = Threw;
        thrown = e.what();
      } catch (...) {
        code = Threw;
      }
      for (const std::string& label : calls.Labels()) labels += label + "\n";
      if (code == Threw) labels += "threw: " + thrown + "\n";
    }
    for (size_t at = 0; at < labels.size();) {
      ssize_t n = write(report[1], labels.data() + at, labels.size() - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    _exit(code);
  }
  close(report[1]);
  std::string text = testkit::ReadToEnd(report[0]);
  close(report[0]);
  ChildRun run;
  while (waitpid(pid, &run.Status, 0) < 0 && errno == EINTR) {
  }
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("threw: ")) run.Thrown = line.substr(7);
    else run.Labels.push_back(line);
  }
  return run;
}

// What the child's end says, where it is not the one expected.
std::string EndProblem(const ChildRun& run, int expected) {
  if (WIFSIGNALED(run.Status))
    return WTERMSIG(run.Status) == SIGALRM ? "the door did not end within " + std::to_string(kHangSeconds) + " s"
                                           : "the door died of signal " + std::to_string(WTERMSIG(run.Status));
  int code = WEXITSTATUS(run.Status);
  if (code == expected) return {};
  if (code == Threw) return "an exception left the visit: " + run.Thrown;
  if (code == EndedByPlan) return "the run ended at a call the plan did not name";
  return "the visit ended with " + std::to_string(code) + ", not " + std::to_string(expected);
}

struct Files {
  std::string Players, Drop, Count, Records;
};

bool IsMinutes(const std::string& text, int most) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  return std::stoi(text) <= most;
}

struct FaultKind {
  const char* Name;
  FileFault Kind;
  int Error;
};

void PrintTo(const FaultKind& k, std::ostream* os) { *os << k.Name; }

class FileFaultSweepTest : public ::testing::Test {
 protected:
  static constexpr size_t kRecord = PlayerRecord::Size;

  // The node as VARN and the sysop leave it: Bob, the caller, between two
  // other players; the register knows another caller only.
  void Lay() {
    for (const std::string& dir : {files.DoorDir, files.GameDir})
      for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry);
    files.WriteConfig();
    files.WriteDropFile(DropFileSetup{.PlayerNumber = 1, .PlayerName = "Bob"});
    PlayerRecord alice = DoorFixture::MakePlayer("Alice", "Alice the Caller");
    PlayerRecord carol = DoorFixture::MakePlayer("Carol", "Carol the Caller");
    carol.GoldOnHand = 77;
    files.WritePlayers({alice, SamplePlayer(), carol});
    files.WriteFile(files.DoorDir + "/PAWN.AMT", "1\r\n");
    files.WriteFile(files.DoorDir + "/PAWN.DAT", kAliceVisit);
  }
  Files Take() const {
    auto read = [&](const std::string& path) { return files.Exists(path) ? files.ReadFile(path) : "(missing)"; };
    return {read(files.PlayerPath()), read(files.DropPath()), read(files.DoorDir + "/PAWN.AMT"),
            read(files.DoorDir + "/PAWN.DAT")};
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const std::string& dir : {files.DoorDir, files.GameDir})
      for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
  }

  // The visit without a fault: what it changes, and the calls it makes.
  void VisitCleanly() {
    Lay();
    before_ = Take();
    clean_ = VisitInChild(files, {}, kVisitKeys, 0);
    ASSERT_EQ(EndProblem(clean_, Visited), "");
    after_ = Take();
    namesAfter_ = Names();
    namesAfter_.insert("BRIMOX.ERR");  // a fault's log line
    ASSERT_NE(after_.Players, before_.Players) << "the visit must change the caller's record";
    ASSERT_EQ(RegisterProblems(after_, true), "");
  }

  // What a faulted visit may leave: anything else is a problem.
  std::string VisitProblems(const Files& got) const {
    std::string problems;
    auto record = [&](const std::string& all, int n) { return all.substr((n - 1) * kRecord, kRecord); };
    if (got.Players.size() != before_.Players.size()) {
      problems += " PLAYER.DAT is " + std::to_string(got.Players.size()) + " bytes;";
    } else {
      if (record(got.Players, 1) != record(before_.Players, 1)) problems += " record 1 changed;";
      if (record(got.Players, 3) != record(before_.Players, 3)) problems += " record 3 changed;";
      std::string caller = record(got.Players, 2);
      if (caller != record(before_.Players, 2) && caller != record(after_.Players, 2))
        problems += " the caller's record is neither the old nor the new one;";
    }
    if (got.Drop != before_.Drop && !WholeRewrite(got.Drop)) problems += " INFO.1 is not whole;";
    return problems + RegisterProblems(got, false);
  }
  // The drop file as the visit rewrites it, but for the minutes left.
  bool WholeRewrite(const std::string& drop) const {
    std::vector<std::string> got = testkit::SplitCrLf(drop), want = testkit::SplitCrLf(after_.Drop);
    if (got.size() != want.size() || !drop.ends_with("\r\n") || got.size() < 5) return false;
    for (size_t i = 0; i < got.size(); ++i)
      if (i != 4 && got[i] != want[i]) return false;
    return IsMinutes(got[4], 60);
  }
  // Alice's entry as it was; Bob's, when there, named and dated today or not
  // yet; the count at most one behind the records (a new caller's record is
  // written before the count is raised). settled: as a later visit leaves it.
  std::string RegisterProblems(const Files& got, bool settled) const {
    std::string problems;
    const std::string& dat = got.Records;
    if (dat.size() % VisitRecordSize != 0 || dat.size() < VisitRecordSize || dat.size() > 2 * VisitRecordSize)
      return " PAWN.DAT is " + std::to_string(dat.size()) + " bytes;";
    if (dat.substr(0, VisitRecordSize) != kAliceVisit) problems += " Alice's visit changed;";
    size_t records = dat.size() / VisitRecordSize;
    if (records == 2) {
      std::string stamp = dat.substr(VisitRecordSize + VisitNameWidth);
      if (dat.substr(VisitRecordSize, VisitNameWidth) != PadText("Bob the Caller", VisitNameWidth))
        problems += " record 2 of PAWN.DAT is not Bob's;";
      if (stamp != kToday && stamp != std::string(VisitStampWidth, ' '))
        problems += " Bob's visit is dated '" + stamp + "';";
    }
    std::string count = std::to_string(records) + "\r\n", oneBehind = std::to_string(records - 1) + "\r\n";
    if (got.Count != count && (settled || got.Count != oneBehind))
      problems += " PAWN.AMT holds '" + got.Count + "' for " + std::to_string(records) + " records;";
    if (settled && records != 2) problems += " the next visit left Bob out of the register;";
    return problems;
  }

  ShopFiles files;
  Files before_, after_;
  ChildRun clean_;
  std::set<std::string> namesAfter_;
  const std::string kAliceVisit = PadText("Alice the Caller", VisitNameWidth) + "030424";
};

class FileFaultSweep : public FileFaultSweepTest, public ::testing::WithParamInterface<FaultKind> {};

TEST_P(FileFaultSweep, EveryFileCallOfAVisit) {
  const FaultKind& kind = GetParam();
  ASSERT_NO_FATAL_FAILURE(VisitCleanly());
  const int calls = static_cast<int>(clean_.Labels.size());
  ASSERT_GT(calls, 20);

  int oldRecord = 0, newRecord = 0, failedPoints = 0;
  for (int n = 1; n <= calls && failedPoints < 10; ++n) {
    Lay();
    ChildRun run = VisitInChild(files, {kind.Kind, n, kind.Error, {}}, kVisitKeys, 0);
    Files got = Take();
    std::string problems = EndProblem(run, kind.Kind == FileFault::EndRun ? EndedByPlan : Visited);
    problems += VisitProblems(got);
    std::string caller = got.Players.substr(kRecord, kRecord);
    oldRecord += caller == before_.Players.substr(kRecord, kRecord);
    newRecord += caller == after_.Players.substr(kRecord, kRecord);

    ChildRun next = VisitInChild(files, {}, kNextKeys, 30);
    std::string nextEnd = EndProblem(next, Visited);
    if (!nextEnd.empty()) problems += " next visit: " + nextEnd + ";";
    problems += RegisterProblems(Take(), true);
    for (const std::string& name : Names())
      if (!namesAfter_.contains(name)) problems += " " + name + " left after the next visit;";
    if (!problems.empty()) {
      ++failedPoints;
      ADD_FAILURE() << kind.Name << " at call " << n << " of " << calls << " (" << clean_.Labels[n - 1]
                    << "):" << problems;
    }
  }
  std::printf("%s: %d calls faulted, the caller's record old after %d, new after %d\n", kind.Name, calls,
              oldRecord, newRecord);
  // A sweep whose faults never bite proves nothing.
  EXPECT_GT(newRecord, 0);
  if (kind.Kind != FileFault::FailOnce) {
    EXPECT_GT(oldRecord, 0);
  }
}

// A close is a file step like any other: its error (a late write error on
// NFS, an I/O error) ends the visit through the exit plan, logged, never as
// an exception past the door.
TEST_F(FileFaultSweepTest, AFailedCloseEndsTheVisitLikeAnyFileError) {
  ASSERT_NO_FATAL_FAILURE(VisitCleanly());
  struct Case {
    const char* Label;
    int Occurrence;
    std::string Path;
  };
  for (const Case& c : {Case{"close BRIMOX1.DAT", 1, files.ConfigPath()}, Case{"close INFO.1", 1, files.DropPath()},
                        Case{"close PLAYER.DAT", 1, files.PlayerPath()},   // the record read
                        Case{"close PLAYER.DAT", 2, files.PlayerPath()}}) {  // the record written
    SCOPED_TRACE(std::string(c.Label) + " #" + std::to_string(c.Occurrence));
    Lay();
    ChildRun run = VisitInChild(files, {FileFault::FailOnce, c.Occurrence, EIO, c.Label}, kVisitKeys, 0);
    EXPECT_EQ(EndProblem(run, Visited), "");
    std::string log = files.ReadFile(files.DoorDir + "/BRIMOX.ERR");
    EXPECT_NE(log.find("closing " + ResolvePath(c.Path) + ": Input/output error"), std::string::npos) << log;
    EXPECT_NE(log.find("Program error #57"), std::string::npos) << log;
    EXPECT_EQ(VisitProblems(Take()), "");
  }
}

// The look for the player file just before the save can fail without the
// file being gone (an I/O error, a denied search): the save goes on and
// writes the new record, or fails as a file step. Only a file that is not
// there keeps the old record, with its log line.
TEST_F(FileFaultSweepTest, OnlyAMissingPlayerFileStopsTheSave) {
  ASSERT_NO_FATAL_FAILURE(VisitCleanly());
  const std::string label = "stat PLAYER.DAT";
  const int looks = static_cast<int>(std::count(clean_.Labels.begin(), clean_.Labels.end(), label));
  ASSERT_GT(looks, 0);
  struct Case {
    int Error;
    bool Written;
  };
  for (const Case& c : {Case{EIO, true}, Case{EACCES, true}, Case{ENOENT, false}}) {
    SCOPED_TRACE(std::strerror(c.Error));
    Lay();
    ChildRun run = VisitInChild(files, {FileFault::FailOnce, looks, c.Error, label}, kVisitKeys, 0);
    EXPECT_EQ(EndProblem(run, Visited), "");
    const Files got = Take();
    EXPECT_EQ(VisitProblems(got), "");
    EXPECT_EQ(got.Players == after_.Players, c.Written);
    const std::string logPath = files.DoorDir + "/BRIMOX.ERR";
    const std::string log = files.Exists(logPath) ? files.ReadFile(logPath) : "";
    EXPECT_EQ(log.find("no longer holds") == std::string::npos, c.Written) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, FileFaultSweep,
                         ::testing::Values(FaultKind{"ENOSPC once", FileFault::FailOnce, ENOSPC},
                                           FaultKind{"ENOSPC for good", FileFault::FailForGood, ENOSPC},
                                           FaultKind{"EACCES once", FileFault::FailOnce, EACCES},
                                           FaultKind{"EACCES for good", FileFault::FailForGood, EACCES},
                                           FaultKind{"EIO once", FileFault::FailOnce, EIO},
                                           FaultKind{"EIO for good", FileFault::FailForGood, EIO},
                                           FaultKind{"killed", FileFault::EndRun, 0}),
                         [](const auto& info) {
                           std::string name = info.param.Name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

}  // namespace
