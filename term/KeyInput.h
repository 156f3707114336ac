#pragma once
// Key and line input: the only place where the program waits for a person.
// What must happen on every pass of the wait (status line, time limits,
// the sysop's keys) belongs to the door and reaches us through KeyWaitClient.
#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "term/CallerCharset.h"
#include "term/ColorOutput.h"
#include "term/EscapeSequenceFilter.h"
#include "term/KeyPress.h"
#include "term/LocalScreen.h"
#include "term/Visit.h"
#include "term/Outcome.h"

class KeyWaitClient {
 public:
  virtual ~KeyWaitClient() = default;
  // A wait begins (note what the time-out is measured from).
  virtual void WaitBegins() = 0;
  // Each pass of the wait: status line, time left, limits. Ended when the
  // visit ended in it: the wait ends at once.
  virtual Visit WaitPass() = 0;
  // Function key n: the sysop's keys. Ended when the key ended the visit.
  virtual Visit FunctionKey(int number) = 0;
  // The line was found lost while a key was looked for: the next WaitPass
  // will end the wait, which does not sleep first.
  virtual bool LineFoundLost() { return false; }
  // How long from now until a pass could show or decide anything new: the
  // wait sleeps that long at most when no key comes; 0 for a pass at once.
  virtual int MillisecondsToNextChange() = 0;
};

class KeyInput {
 public:
  // A typed line keeps this many characters; keys past them are dropped.
  static constexpr size_t MaxLineLength = 255;

  // `line`: the caller's line, as the caller's character set reads it.
  KeyInput(Platform& platform, CharsetLine& line, ColorOutput& output, LocalScreen& screen,
           KeyWaitClient& client);

  // The key, or the line typed (at most MaxLineLength characters); Ended
  // when the visit ended during the wait.
  Outcome<KeyPress> GetKey();
  Outcome<std::string> InputLine(std::string_view prompt);
  std::string DrainInput();
  // One key of the caller's line, as the wait would take it (escape
  // sequences swallowed, LF as Enter), for a chat held inside a wait.
  bool TakeCallerKey(std::string& key) { return TakeLineKey(key); }

 private:
  enum class TypeAhead { Drop, Keep };
  Outcome<KeyPress> WaitForKey(TypeAhead typeAhead);
  InputReady DropTypeAhead();
  InputReady AwaitInput();
  void DropLocalKey();
  bool TakeKey(InputReady where, std::string& key);
  bool TakeLineKey(std::string& key);

  Platform& platform_;
  CharsetLine& line_;
  ColorOutput& output_;
  LocalScreen& screen_;
  KeyWaitClient& client_;
  bool afterCr_ = false;  // the caller's last byte was CR
  EscapeSequenceFilter escapes_{line_};  // the caller's arrow and function keys
};
