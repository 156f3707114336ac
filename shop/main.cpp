// The program: the caller's line on standard input and output, the shop on
// top of the door. The exit code is always 0.
#include <fcntl.h>

#include <exception>

#include "door/CommandLine.h"
#include "door/Door.h"
#include "platform/LinuxPlatform.h"
#include "shop/Shop.h"
#include "term/Cp437.h"

namespace {

// A host that hands the door no line (descriptor 0 or 1 closed) must not let
// the door's own pipe or files take those numbers: FOSSIL would then wait on
// itself. Placeholders it refuses (0 not readable, 1 not writable) hold them.
void HoldClosedStandardDescriptors() {
  if (fcntl(0, F_GETFD) < 0) open("/dev/null", O_WRONLY);
  if (fcntl(1, F_GETFD) < 0) open("/dev/null", O_RDONLY);
  if (fcntl(2, F_GETFD) < 0) open("/dev/null", O_WRONLY);
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardDescriptors();
  LinuxPlatform platform(Cp437ToUnicode, 0, 1);
  Door door(platform);
  door.State.CommandLine = JoinArguments(argc, argv);
  try {
    Shop shop(door);
    shop.Run();
  } catch (const DoorExit&) {
    return 0;
  } catch (const std::exception& e) {
    // Never expected: still log it and give the terminal back.
    try {
      door.AppendErrorLog(std::string("Unexpected error: ") + e.what());
    } catch (...) {
    }
    platform.RestoreTerminals();
  } catch (...) {
    platform.RestoreTerminals();
  }
  return 0;
}
