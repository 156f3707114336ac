#pragma once
// The narrow set of services the door runs on: clock, line, console, waits,
// termination signals, the file sync (FileSync.h) and the system log
// (SystemLogSink.h). Tests supply fakes of all of it.
#include <functional>
#include <string>
#include <string_view>

#include "platform/ChatChannel.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/FileSync.h"
#include "platform/Line.h"
#include "platform/NodeLock.h"
#include "platform/SystemLogSink.h"
#include "platform/VideoMemory.h"

// Where a wait for input saw something: the places worth a look after it.
struct InputReady {
  bool Line = false;      // bytes, or the caller gone
  bool Keyboard = false;  // the sysop's key, or a watcher's
  static InputReady Both() { return {true, true}; }
};

class Platform : public FileSync, public SystemLogSink {
 public:
  virtual ~Platform() = default;

  virtual Clock& GetClock() = 0;
  virtual Line& GetLine() = 0;
  virtual Console& GetConsole() = 0;
  virtual VideoMemory& Video() = 0;

  // Both waits first flush the line and refresh the console. They return
  // early when a termination signal (SIGHUP, SIGTERM) arrives.
  virtual void Sleep(int milliseconds) = 0;
  // Sleeps until the line or the keyboard has input, or the time passes;
  // says where to look. Nothing there after a time-out: no look is needed.
  virtual InputReady WaitForInput(int milliseconds) = 0;

  // True once a termination signal has arrived (sticky).
  virtual bool TerminationRequested() = 0;

  // Offers the console (screen and keyboard) to the sysop's watchers from
  // now on, through the door's folder; nothing where there is no such thing.
  // Why it could not be offered, for the log; empty when it is.
  virtual std::string ShareConsole(const std::string& /*doorFolder*/, int /*node*/) { return {}; }
  // The sysop's chat with the caller from a watcher; none where nobody can
  // watch.
  virtual ChatChannel* Chat() { return nullptr; }
  // Who is on the node and the minutes left, for the sysop's list of nodes.
  virtual void DescribeNode(std::string_view /*caller*/, int /*minutesLeft*/) {}
  // Claims the node for this run (one door per node) on its configuration
  // file; held until the process ends. `why` is set when it is Unavailable.
  virtual NodeClaim ClaimNode(const std::string& /*configFile*/, std::string* /*why*/) { return NodeClaim::Claimed; }
  // A line for the person who started the program by hand (standard error),
  // never for the caller.
  virtual void TellOperator(std::string_view /*text*/) {}
};
