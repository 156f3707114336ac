/*
 * Wraps the shop's register code for the commands: a missing folder or a failed read becomes an
 * AdminFailure, a missing register an empty result.
 */
#include "admin/RegisterView.h"

#include <filesystem>

#include "admin/AdminCommand.h"
#include "admin/TextForSysop.h"
#include "platform/DosFiles.h"
#include "platform/LinuxClock.h"

std::optional<std::vector<VisitRecord>> ReadRegister(const std::string& doorDir) {
  std::error_code error;
  if (!std::filesystem::is_directory(ResolvePath(doorDir), error)) {
    throw AdminFailure{AdminExit::Problem, doorDir + ": no such folder"};
  }
  // Both files must be there; one alone counts as no register. Testing first keeps the read from
  // being tried without them.
  if (!DosFileExists(VisitCountPath(doorDir)) || !DosFileExists(VisitRecordsPath(doorDir))) {
    return std::nullopt;
  }
  try {
    return ListVisitRecords(doorDir);
  } catch (const RuntimeError& e) {
    throw AdminFailure{AdminExit::Problem, "the visit register cannot be read: " + ErrorText(e)};
  }
}

std::string TodayStampNow() {
  LinuxClock clock;
  return TodayStamp(clock.Now());
}

std::string StampText(const std::string& stamp) {
  bool digits = stamp.size() == VisitStampWidth &&
                stamp.find_first_not_of("0123456789") == std::string::npos;
  // Comes before the digits test, which blanks would fail and so be shown in quotes. An empty
  // stamp is "none" too.
  if (stamp.find_first_not_of(' ') == std::string::npos) return "none";
  if (!digits) return QuotedText(stamp);
  return stamp.substr(0, 2) + "-" + stamp.substr(2, 2) + "-" + stamp.substr(4, 2);
}
