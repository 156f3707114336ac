// The program: the caller's line on standard input and output, the shop on
// top of the door. The exit code is always 0.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "door/CommandLine.h"
#include "door/Door.h"
#include "platform/LinuxPlatform.h"
#include "platform/StandardDescriptors.h"
#include "shop/Shop.h"
#include "shop/Usage.h"
#include "shop/VisitHistory.h"
#include "term/Cp437.h"

int main(int argc, char** argv) {
  HoldClosedStandardDescriptors();
  // A person asking: answered at once, nothing logged, no screen.
  switch (RequestedUsage(argc, argv)) {
    case UsageRequest::Help:
      std::fputs(UsageText(DocumentationPlace()).c_str(), stdout);
      return 0;
    case UsageRequest::Version:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case UsageRequest::None:
      break;
  }
  // Started by hand with nothing: the synopsis too; a BBS's door has no
  // terminal on standard error and gets only what the error log says.
  if (argc <= 1 && isatty(STDERR_FILENO)) std::fputs(UsageText(DocumentationPlace()).c_str(), stderr);
  LinuxPlatform platform(Cp437ToUnicode, 0, 1);
  Door door(platform);
  door.Prepare({.CommandLine = JoinArguments(argc, argv),
                .Charset = ParseCharsetChoice(std::getenv("PAWNSHOP_CHARSET"))});
  try {
    Shop shop(door);
    ExitReport exit = door.RunVisit([&] { return shop.Run(); });
    shop.WriteHistory(exit, ParseVisitHistoryLimit(std::getenv(VisitHistoryLimitVariable)));
    return exit.Code;
  } catch (const std::exception& e) {
    // Never expected: still log it and give the terminal back.
    try {
      static_cast<void>(door.AppendErrorLog(std::string("Unexpected error: ") + e.what()));
    } catch (...) {
    }
    platform.RestoreTerminals();
  } catch (...) {
    platform.RestoreTerminals();
  }
  return 0;
}
