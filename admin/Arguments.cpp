/*
 * Holds the words after a subcommand's name and gives them out in two stages. TakeFlag and
 * TakeValue search words_ and erase what they match; Positionals then treats a dash word still
 * left in front of "--" as unknown. So every option has to be taken before Positionals is called.
 * Usage errors go through Fail, which throws, so a caller gets either a good value or no return.
 */
#include "admin/Arguments.h"

#include <charconv>

Arguments::Arguments(const AdminCommand& command, std::vector<std::string> words)
    : command_(command), words_(std::move(words)) {}

// Options are looked for only in front of a "--".
bool Arguments::OptionsEnd(size_t index) const { return words_[index] == "--"; }

bool Arguments::TakeFlag(std::string_view name) {
  for (size_t i = 0; i < words_.size() && !OptionsEnd(i); ++i) {
    if (words_[i] == name) {
      // Only the first match goes: a flag given twice leaves its second copy behind, and
      // Positionals refuses it as unknown.
      words_.erase(words_.begin() + i);
      return true;
    }
  }
  return false;
}

std::optional<std::string> Arguments::TakeValue(std::string_view name) {
  for (size_t i = 0; i < words_.size() && !OptionsEnd(i); ++i) {
    const std::string& word = words_[i];
    // With the name "--player", "--player=3" has '=' at index 8 and gives "3", while "--players=3"
    // has 's' there and is passed over.
    if (word.size() > name.size() && word.starts_with(name) && word[name.size()] == '=') {
      std::string value = word.substr(name.size() + 1);
      words_.erase(words_.begin() + i);
      return value;
    }
    if (word == name) {
      if (i + 1 >= words_.size()) Fail(std::string(name) + " needs a value");
      std::string value = words_[i + 1];
      words_.erase(words_.begin() + i, words_.begin() + i + 2);
      return value;
    }
  }
  return std::nullopt;
}

std::vector<std::string> Arguments::Positionals(size_t min, size_t max) {
  std::vector<std::string> rest;
  bool optionsEnded = false;
  for (const std::string& word : words_) {
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && word.size() > 1 && word[0] == '-') {
      Fail("unknown option " + word);
    } else {
      rest.push_back(word);
    }
  }
  if (rest.size() < min) Fail("too few arguments");
  if (rest.size() > max) Fail("too many arguments");
  return rest;
}

int64_t Arguments::WholeNumber(std::string_view text, std::string_view what, int64_t min,
                               int64_t max) const {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12x" parses as 12 and only the end
  // test refuses it; empty text and overflow come back as an error.
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    Fail(std::string(what) + " must be a whole number from " + std::to_string(min) + " to " +
         std::to_string(max) + ", not \"" + std::string(text) + "\"");
  }
  return value;
}

void Arguments::Fail(const std::string& message) const {
  throw AdminFailure{AdminExit::Usage, message + "\n" + UsageLine(command_) +
                                           "\n(pawnshop-admin " + std::string(command_.Words) +
                                           " --help tells more)"};
}

std::string UsageLine(const AdminCommand& command) {
  return "usage: pawnshop-admin " + std::string(command.Words) + " " +
         std::string(command.Synopsis);
}
