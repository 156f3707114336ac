#pragma once
// The sysop's local console: shows the video memory, is the local keyboard,
// and sounds tones.
#include <string>

#include "platform/VideoMemory.h"

// The caller's line as start-up learned it, which decides where the sysop's
// console may draw: local mode (no line), the host's line in FOSSIL mode, or
// a serial device driven directly.
enum class CallerLine { Local, Fossil, Direct };

class Console {
 public:
  virtual ~Console() = default;

  // Until Activate the console draws nothing (start-up has not yet learned
  // whether it runs locally or for a remote caller). callerDevice: on a
  // serial device's node, the device the caller's line is on.
  virtual void Activate(CallerLine line, const std::string& callerDevice) = 0;
  void Activate(CallerLine line) { Activate(line, {}); }
  // Draws what changed in the video memory since the last refresh.
  virtual void Refresh() = 0;
  // One pending key: a single byte, or byte 0 and a scan code for an
  // extended key (F1..F4 are 59..62). False when no key is pending.
  virtual bool ReadKey(std::string& key) = 0;
  // Starts a tone; the caller waits for its length where it must.
  virtual void Tone(int hertz, int milliseconds) = 0;
  // Descriptor to poll for keys, -1 when there is no keyboard.
  virtual int KeyFd() const = 0;
  // Gives the terminal back as it was; safe to call more than once.
  virtual void Restore() = 0;
  // After Activate for local mode: why no screen could be drawn (no
  // terminal, TERM unset, a terminal that cannot place the cursor); empty
  // when one is drawn.
  virtual std::string WhyNoScreen() const { return {}; }
};
