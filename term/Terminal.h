#pragma once
// The terminal subsystem as one object: local screen, colour output and
// key input over one platform.
#include <string_view>

#include "platform/Platform.h"
#include "term/CallerCharset.h"
#include "term/ColorOutput.h"
#include "term/KeyInput.h"
#include "term/LocalScreen.h"

class Terminal : private LocalScreenHost {
  Platform& platform_;

 public:
  Terminal(Platform& platform, KeyWaitClient& client);

  int16_t AnsiMode = 0;
  LocalScreen Screen;
  CharsetLine Caller;  // the caller's line in the caller's character set
  ColorOutput Output;
  KeyInput Input;

 private:
  void SendToCaller(std::string_view bytes) override;
  void Tone(int hertz, int milliseconds) override;
};
