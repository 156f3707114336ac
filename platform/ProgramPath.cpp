/*
 * Reads the /proc/self/exe link; a failure gives an empty string, not an exception.
 */
#include "platform/ProgramPath.h"

#include <filesystem>
#include <system_error>

std::string RunningProgramPath() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.string();
}
