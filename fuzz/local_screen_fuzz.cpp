// Hostile bytes into the local screen: the cursor, the window and every
// write must stay within the 80 x 25 screen, and the bytes written as one
// text must draw what they draw one by one.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzSupport.h"
#include "term/LocalScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VideoMemory video;
  RecordingScreenHost host;
  LocalScreen screen(video, host);
  screen.Prepare();
  // The first byte may pick the full-screen window, as the exit does.
  bool fullScreen = size > 0 && data[0] == 0xFF;
  if (fullScreen) screen.SetWindow(1, 1, 80, 25);
  const VideoMemory before = video;
  VideoMemory atOnceVideo = video;
  RecordingScreenHost atOnceHost;
  LocalScreen atOnce(atOnceVideo, atOnceHost);
  atOnce.Prepare();
  if (fullScreen) atOnce.SetWindow(1, 1, 80, 25);
  atOnce.LocalWrite(std::string_view(reinterpret_cast<const char*>(data), size));
  for (size_t i = 0; i < size; ++i) {
    screen.LocalPutChar(data[i]);
    RequireCursorInWindow(screen, fullScreen ? VideoMemory::Rows : VideoMemory::Rows - 1);
  }
  Require(atOnceVideo.Bytes == video.Bytes && atOnce.Cursor().Row == screen.Cursor().Row &&
              atOnce.Cursor().Column == screen.Cursor().Column,
          "one text draws what its bytes draw");
  // And leaves the parser as they do: the same byte after them draws the same.
  atOnce.LocalWrite("@");
  screen.LocalPutChar('@');
  Require(atOnceVideo.Bytes == video.Bytes, "one text leaves the state its bytes leave");
  // Row 25 belongs to the status line: the 24-row window never touches it.
  if (!fullScreen)
    for (int c = 1; c <= VideoMemory::Columns; ++c)
      Require(video.CharAt(25, c) == before.CharAt(25, c) && video.AttrAt(25, c) == before.AttrAt(25, c),
              "row 25 untouched");
  return 0;
}
