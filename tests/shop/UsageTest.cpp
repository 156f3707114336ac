/*
 * Checks what a command line asks for and the texts that answer it. Request turns a list of words
 * into the argument count and array that RequestedUsage takes, and a table pairs such lists with
 * the expected answer. The second test needs no command line: it searches the synopsis for fixed
 * fragments, measures each of its lines and compares the version text whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shop/Usage.h"

namespace {
// The program name goes in front as in main's arguments, so an empty list still arrives with a
// count of 1.
UsageRequest Request(std::vector<const char*> args) {
  args.insert(args.begin(), "pawnshop");
  return RequestedUsage(static_cast<int>(args.size()), args.data());
}
}  // namespace

TEST(UsageTest, OnlyTheExactWordsAskForTheSynopsisOrTheVersion) {
  // A word must match whole and in its exact case: /CP/srv/-h merely contains -h and --HELP
  // differs in case, so both give None.
  const std::pair<std::vector<const char*>, UsageRequest> cases[] = {
      {{"--help"}, UsageRequest::Help},
      {{"-h"}, UsageRequest::Help},
      {{"--version"}, UsageRequest::Version},
      {{"/CP/srv/door", "/N1", "--version", "-h"}, UsageRequest::Version},  // the first one counts
      {{}, UsageRequest::None},
      {{"/CP/srv/door", "/N1"}, UsageRequest::None},
      {{"/CP/srv/-h", "/N1", "/HS2", "/DB"}, UsageRequest::None},
      {{"--HELP"}, UsageRequest::None},
      {{"-help"}, UsageRequest::None},
      {{"/h"}, UsageRequest::None},
  };
  for (const auto& [args, expected] : cases) {
    std::string shown;
    for (const char* a : args) shown += std::string(a) + " ";
    EXPECT_EQ(Request(args), expected) << shown;
  }
}

TEST(UsageTest, SynopsisNamesEverySwitchTheFilesAndTheDocumentation) {
  std::string text = UsageText("man pawnshop, and /usr/share/doc/pawnshop/README.md");
  for (const char* part : {"/CP<door folder>", "/N<node>", "/HS<n>", "/DB", "BRIMOX<node>.DAT", "INFO.<node>",
                           "PLAYER.DAT", "PAWN.AMT", "PAWNTIP.TXT", "BRIMOX.ERR", "PAWNSHOP_CONSOLE=1",
                           "PAWNSHOP_CHARSET=auto|cp437|utf8", "PAWNSHOP_SYSLOG_SOCKET=PATH",
                           "PAWNSHOP_TELNET=auto|on|off", "PAWNSHOP_SERIAL_DEVICE=DEVICE",
                           "/usr/share/doc/pawnshop/README.md"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // Lines fit an 80-column terminal.
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
  EXPECT_EQ(VersionText(), "Tam's Pawn Shop v1.0\n");
}
