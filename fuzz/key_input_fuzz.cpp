// What a caller and a sysop can type: a script of line bytes, local keys
// (extended ones too) and a dropped carrier, played through GetKey and
// InputLine on the fake platform, from a CP437 or a UTF-8 caller. GetKey
// returns only Enter (""), backspace or one byte from 32 to 122; every other
// key goes to the door's handler; a line holds only 32 to 122; the local
// cursor is hidden again after a line.
#include <cstdint>
#include <string>

#include "fakes/FakePlatform.h"
#include "FuzzSupport.h"
#include "term/CallerCharset.h"
#include "term/ColorOutput.h"
#include "term/KeyInput.h"

namespace {
bool PlainKey(std::string_view key) {
  return key.size() == 1 && static_cast<uint8_t>(key[0]) >= 32 && static_cast<uint8_t>(key[0]) <= 122;
}

// As the door: the line only records a lost carrier, and the next pass of
// the wait ends it.
class RecordingClient : public KeyWaitClient {
 public:
  void WaitBegins() override { ++waits; }
  Visit WaitPass() override {
    ++passes;
    return carrierLost ? Visit::Ended : Visit::Stay;
  }
  bool LineFoundLost() override { return carrierLost; }
  int MillisecondsToNextChange() override { return 60000; }
  Visit FunctionKey(int number) override {
    Require(number >= 1 && number <= 10, "the handler gets only function keys 1 to 10");
    ++others;
    return Visit::Stay;
  }
  int waits = 0, passes = 0, others = 0;
  bool carrierLost = false;
};

void RequireKey(const KeyPress& key) {
  Require(!key.Is(KeyPress::Kind::Function), "GetKey returns no function key");
  Require(!key.Is(KeyPress::Kind::Character) || (key.Char() >= 32 && key.Char() <= 122),
          "GetKey returns characters 32 to 122 only");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FakePlatform platform;
  platform.maxIdleWaits = 2;
  int16_t irq = 0;
  platform.line.OpenPort(1, irq, 8, 0, 38400, 0, true);
  platform.line.SetCarrierWatch(2);
  int dropAtWait = -1;

  // The script: 0 a chunk of line bytes, 1 a local key, 2 an extended local
  // key, 3 the carrier drops at a later wait.
  size_t i = 1;
  while (i < size) {
    uint8_t op = data[i++];
    switch (op & 3) {
      case 0: {
        size_t n = std::min<size_t>(op >> 2, size - i);
        platform.line.Type(std::string(reinterpret_cast<const char*>(data + i), n));
        i += n;
        break;
      }
      case 1:
        if (i < size) platform.console.Press(std::string(1, static_cast<char>(data[i++])));
        break;
      case 2:
        if (i < size) platform.console.Press(std::string{'\0', static_cast<char>(data[i++])});
        break;
      case 3: dropAtWait = op >> 2; break;
    }
  }
  platform.onWait = [dropAtWait](FakePlatform& p) {
    if (p.waits == dropAtWait) p.line.DropCarrier();
  };

  VideoMemory& video = platform.video;
  RecordingScreenHost host;
  LocalScreen screen(video, host);
  screen.Prepare();
  const int16_t ansiMode = data[0] & 1;
  // Bit 2: a UTF-8 caller, whose characters come through as single keys.
  CharsetLine caller(platform.line);
  if ((data[0] >> 2) & 1) caller.Use(Charset::Utf8);
  ColorOutput output(screen, caller, ansiMode);
  RecordingClient client;
  platform.line.SetCarrierLostHandler([&client] { client.carrierLost = true; });
  KeyInput input(platform, caller, output, screen, client);
  const bool lines = (data[0] >> 1) & 1;

  try {
    for (int call = 0; call < 10000; ++call) {
      Outcome<std::string> got = Visit::Ended;
      if (lines) {
        try {
          got = input.InputLine("?");
        } catch (...) {
          Require(!screen.CursorVisible(), "the local cursor is hidden after a line");
          throw;
        }
        Require(!screen.CursorVisible(), "the local cursor is hidden after a line");
        if (got) {
          for (char c : *got) Require(PlainKey(std::string_view(&c, 1)), "a line holds only 32 to 122");
          Require(got->size() <= KeyInput::MaxLineLength, "a line is bounded");
          // A line already lost gets nothing, the line's end neither.
          Require(client.carrierLost || platform.line.sent.ends_with("\r\n"),
                  "Enter ends the line with CR LF");
        }
      } else {
        if (Outcome<KeyPress> key = input.GetKey()) {
          RequireKey(*key);
          got = std::string();
        }
      }
      RequireCursorInWindow(screen);
      if (got.Flow() == Visit::Ended) {
        Require(client.carrierLost, "a wait ends with no key only when the visit ended");
        break;
      }
    }
  } catch (const std::runtime_error& e) {
    Require(std::string_view(e.what()) == "FakePlatform: script ran dry", "only the end of the script");
  }
  Require(client.waits >= 1 && client.passes >= client.waits, "every wait runs its passes");
  RequireCursorInWindow(screen);
  return 0;
}
