#pragma once
// Run-time errors carry the numbers that the error routine, its retries and
// its messages are written for (53 file not found, 70 permission denied, ...).
#include <stdexcept>
#include <string>
#include <utility>

namespace ErrorNumber {
constexpr int InvalidArgument = 5;
constexpr int Overflow = 6;
constexpr int SubscriptOutOfRange = 9;
constexpr int BadFileNameOrNumber = 52;
constexpr int FileNotFound = 53;
constexpr int BadFileMode = 54;
constexpr int FileAlreadyOpen = 55;
constexpr int DeviceIoError = 57;
constexpr int FileAlreadyExists = 58;
constexpr int DiskFull = 61;
constexpr int InputPastEnd = 62;
constexpr int BadRecordNumber = 63;
constexpr int BadFileName = 64;
constexpr int TooManyFiles = 67;
constexpr int DeviceUnavailable = 68;
constexpr int PermissionDenied = 70;
constexpr int DiskNotReady = 71;
constexpr int DiskMediaError = 72;
constexpr int RenameAcrossDisks = 74;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;
}  // namespace ErrorNumber

struct RuntimeError : std::runtime_error {
  explicit RuntimeError(int number, const std::string& what = {}, std::string note = {})
      : std::runtime_error(what.empty() ? "run-time error " + std::to_string(number) : what),
        Number(number), Note(std::move(note)) {}
  int Number;
  // For the sysop, beside the number: which file and what was wrong with it
  // (a file that is not a plain file, a corrupt one). Empty for most errors.
  std::string Note;
};
