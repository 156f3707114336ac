// The forced command for ssh and mosh callers (docs/examples/pawnshop-mosh):
// what it starts for what the caller's ssh asked, with the door and
// mosh-server replaced by stubs that write down how they were started.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/TempDir.h"

namespace {

// One login and what must come of it: the exit status and the text the stubs leave. Rows with exit
// 1 have an empty `started`, so a refused command must start neither stub.
struct Dispatch {
  const char* name;
  const char* asked;  // SSH_ORIGINAL_COMMAND; nullptr: none (a plain ssh login)
  int exit;
  const char* started;  // the stub's record: program, arguments, PAWNSHOP_CHARSET
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// `Dispatch`; without it a failing case would be printed as raw bytes.
void PrintTo(const Dispatch& d, std::ostream* out) { *out << d.name; }

// Each name becomes the suffix of a test's name, so names must be unique and hold only letters,
// digits and underscores.
const Dispatch kDispatches[] = {
    {"PlainLogin", nullptr, 0, "door /CP/srv/pawnshop-demo/door /N1 charset="},
    {"AnyOtherCommand", "ls -la /etc", 0, "door /CP/srv/pawnshop-demo/door /N1 charset="},
    {"MoshClientAsIsSendsIt", "mosh-server 'new' '-c' '256' '-s' '-l' 'LANG=C.UTF-8' '-l' 'LC_ALL=C.UTF-8'", 0,
     "mosh-server new -c 256 -s -l LANG=C.UTF-8 -l LC_ALL=C.UTF-8 -- door /CP/srv/pawnshop-demo/door /N1 charset=utf8"},
    {"UnquotedWithPortAndAddress", "mosh-server new -p 60001:60010 -i 127.0.0.1", 0,
     "mosh-server new -p 60001:60010 -i 127.0.0.1 -- door /CP/srv/pawnshop-demo/door /N1 charset=utf8"},
    {"CallersOwnCommandIsDropped", "mosh-server 'new' '-s' '--' 'bash' '-i'", 0,
     "mosh-server new -s -- door /CP/srv/pawnshop-demo/door /N1 charset=utf8"},
    {"MoshServerWithoutNew", "mosh-server", 0, "door /CP/srv/pawnshop-demo/door /N1 charset="},
    {"ShellInALocale", "mosh-server 'new' '-l' 'LANG=C;sh'", 1, ""},
    {"CommandSubstitution", "mosh-server 'new' '-l' 'LANG=$(id)'", 1, ""},
    {"Glob", "mosh-server 'new' '-l' '*'", 1, ""},
    {"UnknownOption", "mosh-server 'new' '-e' 'x'", 1, ""},
    {"OptionWithoutItsValue", "mosh-server 'new' '-c'", 1, ""},
    {"ValueOfTheWrongKind", "mosh-server 'new' '-c' 'many'", 1, ""},
};

class MoshForcedCommand : public testing::TestWithParam<Dispatch> {};

// Writes a shell script that records its own name, each argument after a space, then the charset
// it was given. Started as `door /N1` with no charset set, it leaves "door /N1 charset=". It
// appends, so a second start would lengthen the record and fail the comparison.
std::string Stub(const TempDir& dir, const std::string& name) {
  std::string path = dir / name;
  std::ofstream(path) << "#!/bin/sh\nprintf '%s' '" << name
                      << "' >> \"$RECORD\"\nfor a; do printf ' %s' \"$a\" >> \"$RECORD\"; done\n"
                         "printf ' charset=%s' \"$PAWNSHOP_CHARSET\" >> \"$RECORD\"\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

// The example as installed, its door and mosh-server at the stubs.
std::string InstalledScript(const TempDir& dir) {
  std::ifstream in(std::string(PAWNSHOP_EXAMPLES_DIR) + "/pawnshop-mosh");
  std::stringstream text;
  text << in.rdbuf();
  std::string script = text.str();
  // Building this list already writes both stub files. The left-hand texts must match the
  // example's assignments to the letter.
  for (auto [from, to] : {std::pair<std::string, std::string>{"door=/usr/games/pawnshop", "door=" + Stub(dir, "door")},
                          {"mosh_server=/usr/bin/mosh-server", "mosh_server=" + Stub(dir, "mosh-server")}}) {
    size_t at = script.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // `replace` at `npos` would throw, so a missing assignment is only reported above and the
    // script keeps its own path.
    if (at != std::string::npos) script.replace(at, from.size(), to);
  }
  std::string path = dir / "pawnshop-mosh";
  std::ofstream(path) << script;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

TEST_P(MoshForcedCommand, StartsTheDoorOrMoshServerWithTheDoor) {
  const Dispatch& d = GetParam();
  TempDir dir;
  const std::string script = InstalledScript(dir), record = dir / "record";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The environment is changed in the child alone, so no case leaks into the next. The child
  // leaves by `_exit` with 125 or 126, codes no row expects, so a failed setup can't pass for the
  // script's answer.
  if (pid == 0) {
    setenv("RECORD", record.c_str(), 1);
    unsetenv("PAWNSHOP_CHARSET");
    // Unset explicitly, since a suite run over ssh may have inherited the variable.
    if (d.asked) setenv("SSH_ORIGINAL_COMMAND", d.asked, 1); else unsetenv("SSH_ORIGINAL_COMMAND");
    if (!freopen("/dev/null", "w", stderr)) _exit(125);
    execl(script.c_str(), script.c_str(), static_cast<char*>(nullptr));
    _exit(126);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), d.exit);
  // The stubs' folder aside, the door passed to mosh-server reads as "door".
  std::string started = dir.Read("record");
  const std::string folder = dir.path.string() + "/";
  // Each pass shortens the text, so the loop ends; "-- <folder>/door /N1" becomes "-- door /N1".
  for (size_t at; (at = started.find(folder)) != std::string::npos;) started.erase(at, folder.size());
  EXPECT_EQ(started, std::string(d.started)) << "for " << (d.asked ? d.asked : "(none)");
}

INSTANTIATE_TEST_SUITE_P(Asked, MoshForcedCommand, testing::ValuesIn(kDispatches),
                         [](const testing::TestParamInfo<Dispatch>& info) { return std::string(info.param.name); });

}  // namespace
