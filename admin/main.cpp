// pawnshop-admin: the sysop's tool for the door's files.
#include <iostream>
#include <string>
#include <vector>

#include "admin/AdminCommand.h"
#include "admin/Arguments.h"
#include "admin/TextForSysop.h"
#include "platform/RuntimeError.h"
#include "shop/DoorIdentity.h"

namespace {

// The order is both that of the printed list and that of the search, where the first match wins. A
// command whose words begin another's must stand after the longer one: with "a" before "a b", the
// words "a b" would run "a".
const AdminCommand* const Commands[] = {&DemoCommand, &PlayerShowCommand, &PlayerSetCommand,
                                        &RegisterListCommand,
                                        &RegisterForgetCommand, &ConfigCheckCommand, &NodesAddCommand, &NodesCommand,
                                        &WatchCommand, &HistoryCommand};

// Splits at single blanks: two in a row give an empty word, one at the end gives nothing more. An
// empty text gives no words, so a command's Words must not be empty where callers take element 0.
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// How many leading words of the command line name the command; 0 for none.
size_t MatchedWords(const AdminCommand& command, const std::vector<std::string>& words) {
  std::vector<std::string> own = SplitWords(command.Words);
  if (words.size() < own.size()) return 0;
  for (size_t i = 0; i < own.size(); ++i) {
    if (words[i] != own[i]) return 0;
  }
  return own.size();
}

bool AsksForHelp(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    // What follows "--" is plain argument text, so a "-h" after it does not ask for help.
    if (word == "--") return false;
    if (word == "--help" || word == "-h") return true;
  }
  return false;
}

// The commands whose first word is `group` ("register"), or all of them.
void ShowOverview(std::ostream& out, std::string_view group) {
  out << "usage: pawnshop-admin COMMAND [ARGUMENTS]\n\n"
         "The sysop's tool for Tam's Pawn Shop, a door for VARN.\n\n"
         "Commands:\n";
  for (const AdminCommand* command : Commands) {
    if (!group.empty() && SplitWords(command->Words)[0] != group) continue;
    out << "  " << command->Words << " " << command->Synopsis << "\n      " << command->Summary
        << "\n";
  }
  out << "\n'pawnshop-admin COMMAND --help' tells more about one command;\n"
         "'pawnshop-admin --version' prints the version.\n";
}

void ShowHelp(const AdminCommand& command, std::ostream& out) {
  out << UsageLine(command) << "\n\n" << command.Summary << "\n\n" << command.Help;
}

// Run asks this after its search for a command has failed. A one-word command would have matched
// there, so a yes here means that further words are missing or wrong.
bool IsGroup(std::string_view word) {
  for (const AdminCommand* command : Commands) {
    if (SplitWords(command->Words)[0] == word) return true;
  }
  return false;
}

int Run(const std::vector<std::string>& words) {
  for (const AdminCommand* command : Commands) {
    size_t used = MatchedWords(*command, words);
    if (used == 0) continue;
    std::vector<std::string> rest(words.begin() + used, words.end());
    // Looked for before the arguments are handed over, so help comes even when they are missing or
    // wrong.
    if (AsksForHelp(rest)) {
      ShowHelp(*command, std::cout);
      return AdminExit::Ok;
    }
    Arguments args(*command, std::move(rest));
    return command->Run(args, std::cout);
  }
  // Taken only as the sole word; with anything after it, it ends up as an unknown command.
  if (words.size() == 1 && words[0] == "--version") {
    std::cout << "pawnshop-admin (" << DoorNameText << DoorVersionText << ")\n";
    return AdminExit::Ok;
  }
  // Only the first word is tested, so "register --help" goes on to the group below. A bare call
  // prints the same list, but on the error stream and with the usage status.
  if (words.empty() || AsksForHelp({words[0]})) {
    ShowOverview(words.empty() ? std::cerr : std::cout, "");
    return words.empty() ? AdminExit::Usage : AdminExit::Ok;
  }
  if (IsGroup(words[0])) {
    // "register --help" lists the group on standard output and succeeds; "register foo" first
    // names "foo" as wrong, then lists the group on the error stream and returns the usage status.
    bool help = AsksForHelp(words);
    if (!help) {
      std::cerr << "pawnshop-admin: " << words[0] << " needs one of these commands"
                << (words.size() > 1 ? ", not \"" + words[1] + "\"" : std::string()) << "\n\n";
    }
    ShowOverview(help ? std::cout : std::cerr, words[0]);
    return help ? AdminExit::Ok : AdminExit::Usage;
  }
  std::cerr << "pawnshop-admin: no command \"" << words[0]
            << "\"; 'pawnshop-admin --help' lists them\n";
  return AdminExit::Usage;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  try {
    return Run(words);
  } catch (const AdminFailure& failure) {
    // Flushed first so that output already written comes before the message when both streams go
    // to the same place.
    std::cout.flush();
    std::cerr << "pawnshop-admin: " << failure.Message << "\n";
    // An AdminFailure brings its own exit status; a RuntimeError below is reported as Problem
    // whatever its number.
    return failure.Exit;
  } catch (const RuntimeError& error) {
    std::cout.flush();
    std::cerr << "pawnshop-admin: " << ErrorText(error) << "\n";
    return AdminExit::Problem;
  }
}
