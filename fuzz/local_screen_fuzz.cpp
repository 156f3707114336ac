// Hostile bytes into the local screen: the cursor, the window and every
// write must stay within the 80 x 25 screen.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "term/LocalScreen.h"

namespace {
class QuietHost : public LocalScreenHost {
 public:
  void SendToCaller(std::string_view) override {}
  void Tone(int, int) override {}
};

void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VideoMemory video;
  QuietHost host;
  LocalScreen screen(video, host);
  screen.Prepare();
  // The first byte may pick the full-screen window, as the exit does.
  bool fullScreen = size > 0 && data[0] == 0xFF;
  if (fullScreen) screen.SetWindow(-1, 1, 1, 80, 25);
  const VideoMemory before = video;
  for (size_t i = 0; i < size; ++i) {
    screen.LocalPutChar(data[i]);
    Check(screen.WindowTop >= 1 && screen.WindowBottom <= VideoMemory::Rows);
    Check(screen.WindowLeft >= 1 && screen.WindowRight <= VideoMemory::Columns);
    Check(screen.CursorRow >= screen.WindowTop && screen.CursorRow <= screen.WindowBottom);
    Check(screen.CursorColumn >= screen.WindowLeft && screen.CursorColumn <= screen.WindowRight);
    Check(screen.WriteOffset >= 0 &&
          screen.WriteOffset + 1 < static_cast<int32_t>(video.Bytes.size()));
    Check(screen.ParamCount >= 0 && screen.ParamCount <= 10);
  }
  // Row 25 belongs to the status line: the 24-row window never touches it.
  if (!fullScreen)
    for (int c = 1; c <= VideoMemory::Columns; ++c)
      Check(video.CharAt(25, c) == before.CharAt(25, c) && video.AttrAt(25, c) == before.AttrAt(25, c));
  return 0;
}
