/*
 * Turns raw text bytes, run-time errors and numbers into UTF-8 text for messages and table
 * columns. Text goes through ShownText, which drops trailing blanks and converts byte by byte; the
 * quoted and column forms build on it. An error's text joins its own message, the meaning of its
 * number and a note if it has one. The functions share no state and need no order of calls.
 */
#include "admin/TextForSysop.h"

#include <cstdint>

#include "door/PlayerRecord.h"
#include "platform/RuntimeError.h"
#include "term/Cp437.h"

std::string ShownText(std::string_view bytes) {
  std::string out;
  for (char ch : TrimRight(bytes)) {
    auto byte = static_cast<uint8_t>(ch);
    // Control bytes would act on the sysop's terminal; their glyphs do not.
    AppendUtf8(out, byte >= 0x20 && byte < 0x7F ? char32_t(byte) : Cp437ToUnicode(byte));
  }
  return out;
}

std::string QuotedText(std::string_view bytes) { return "\"" + ShownText(bytes) + "\""; }

std::string ErrorMeaning(int errorNumber) {
  switch (errorNumber) {
    case ErrorNumber::InvalidArgument: return "invalid argument";
    case ErrorNumber::Overflow: return "a number too large for its field";
    case ErrorNumber::SubscriptOutOfRange: return "subscript out of range";
    case ErrorNumber::BadFileNameOrNumber: return "bad file name or number";
    case ErrorNumber::FileNotFound: return "file not found";
    case ErrorNumber::BadFileMode: return "bad file mode";
    case ErrorNumber::FileAlreadyOpen: return "file already open";
    case ErrorNumber::DeviceIoError: return "device I/O error";
    case ErrorNumber::FileAlreadyExists: return "file already exists";
    case ErrorNumber::DiskFull: return "disk full";
    case ErrorNumber::InputPastEnd: return "input past end of file";
    case ErrorNumber::BadRecordNumber: return "bad record number";
    case ErrorNumber::BadFileName: return "bad file name";
    case ErrorNumber::TooManyFiles: return "too many files";
    case ErrorNumber::DeviceUnavailable: return "device unavailable";
    case ErrorNumber::PermissionDenied: return "permission denied, or held by another process";
    case ErrorNumber::DiskNotReady: return "disk not ready";
    case ErrorNumber::DiskMediaError: return "disk-media error";
    case ErrorNumber::RenameAcrossDisks: return "rename across disks";
    case ErrorNumber::PathFileAccessError: return "path/file access error";
    case ErrorNumber::PathNotFound: return "path not found";
  }
  // Reached for a number without a case above, so the caller gets words for that too.
  return "unknown error";
}

std::string ErrorText(const RuntimeError& error) {
  std::string text = std::string(error.what()) + ": " + ErrorMeaning(error.Number);
  return error.Note.empty() ? text : text + " (" + error.Note + ")";
}

std::string ShownColumn(std::string_view bytes, size_t width) {
  std::string text = TrimRight(bytes);
  // Cutting and padding count bytes before conversion, since each becomes one character but may
  // take several bytes in UTF-8: byte 0x82 in a width of 4 gets three blanks, not two.
  if (text.size() > width) text.resize(width);
  return ShownText(text) + std::string(width - text.size(), ' ');
}

std::string NumberColumn(int64_t value, size_t width) {
  std::string digits = std::to_string(value);
  // A number as wide as the column or wider is returned whole: 12345 in 3 columns stays 12345.
  // Without the test the unsigned subtraction would wrap to a huge count of blanks.
  return digits.size() >= width ? digits : std::string(width - digits.size(), ' ') + digits;
}
