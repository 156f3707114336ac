#pragma once
// The words after a subcommand's name: options taken by name, then the
// positional words, with a usage failure for anything left over or missing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "admin/AdminCommand.h"

class Arguments {
 public:
  Arguments(const AdminCommand& command, std::vector<std::string> words);

  // "--name" anywhere before "--".
  bool TakeFlag(std::string_view name);
  // "--name VALUE" or "--name=VALUE".
  std::optional<std::string> TakeValue(std::string_view name);
  // The positional words, once every option was taken; fails on an unknown
  // option or a count outside min..max.
  std::vector<std::string> Positionals(size_t min, size_t max);

  // A whole number within min..max, or a usage failure naming what it is.
  int64_t WholeNumber(std::string_view text, std::string_view what, int64_t min, int64_t max) const;

  [[noreturn]] void Fail(const std::string& message) const;
  const AdminCommand& Command() const { return command_; }

 private:
  const AdminCommand& command_;
  std::vector<std::string> words_;
  bool OptionsEnd(size_t index) const;
};

std::string UsageLine(const AdminCommand& command);
