#pragma once
// In-process stand-ins for the clock, the caller's line and the console.
// Input is scripted: queued bytes and keys "arrive" only while the program
// waits (WaitForInput), as a person types after seeing a prompt.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"

class FakeClock : public Clock {
 public:
  LocalTime Now() override;
  int64_t SteadyMilliseconds() override { return steadyMs_; }
  // The wall clock reads this from now on. Set forward, that much time
  // passes; set back, only the wall clock steps (as StepWall).
  void Set(int year, int month, int day, int hour, int minute, int second, int ms = 0);
  // Time passes: both clocks move on.
  void AdvanceMs(int64_t ms);
  // The wall clock alone is stepped (daylight saving, NTP, the sysop).
  void StepWall(int64_t ms) { ms_ += ms; }
  int64_t MsSinceEpochStart() const { return ms_; }

 private:
  // Milliseconds since 1980-01-01 00:00:00 local.
  int64_t ms_ = 0;
  int64_t steadyMs_ = 0;
};

class FakeLine : public Line {
 public:
  bool OpenPort(int port, int16_t& irqOrStatus, int dataBits, int parity, int32_t baudRate,
                int16_t flowControl, bool fossil) override;
  void SetCarrierWatch(int mode) override { watch_ = mode; }
  int CharWaiting() override;
  uint8_t ReadChar() override;
  void WriteText(std::string_view bytes) override;
  void SetDtr(bool on) override { dtr = on; }
  void ClosePort() override {
    open_ = false;
    closed = true;
    if (onClose) onClose();
  }
  void Flush() override { ++flushes; }
  int ReadFd() const override { return -1; }
  void SetCarrierLostHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
  bool IsOpen() const override { return open_; }
  std::string DeviceFor(int port) const override { return "/dev/ttyFake" + std::to_string(port); }
  std::string OpenNote() const override { return openNote; }

  // Script: each chunk becomes readable at one later wait.
  void Type(std::string bytes) { script.push_back(std::move(bytes)); }
  // Makes the next chunk readable; false when the script is empty.
  bool Arrive();
  void DropCarrier() { carrier = false; }

  std::function<void()> onClose;  // a test looks at the world as the line closes
  std::string sent;              // everything written, in order
  std::deque<std::string> script;
  std::string available;         // received, not yet read
  bool carrier = true;
  bool dtr = true;
  bool closed = false;
  int flushes = 0;
  int looks = 0;                 // CharWaiting calls: each a read(2) on a real line
  int16_t fossilAnswer = 0x1954;
  bool openSucceeds = true;
  std::string openNote;  // what OpenPort has to tell the log
  int openedPort = -1;
  int32_t openedBaud = -1;
  int16_t openedFlow = -1;
  bool openedFossil = false;

 private:
  void RaiseIfLost();
  bool open_ = false;
  int watch_ = 0;
  bool raised_ = false;
  std::function<void()> handler_;
};

class FakeConsole : public Console {
 public:
  using Console::Activate;
  void Activate(CallerLine line, const std::string& callerDevice) override {
    activated = true;
    activatedFor = line;
    activatedDevice = callerDevice;
  }
  void Refresh() override { ++refreshes; }
  bool ReadKey(std::string& key) override;
  void Tone(int hertz, int milliseconds) override { tones.push_back({hertz, milliseconds}); }
  int KeyFd() const override { return -1; }
  void Restore() override { ++restores; }

  // Script: each key becomes pending at one later wait.
  void Press(std::string key) { script.push_back(std::move(key)); }
  void PressF(int n) { Press(std::string{'\0', static_cast<char>(58 + n)}); }
  bool Arrive();

  std::deque<std::string> script;
  std::deque<std::string> pending;
  std::vector<std::pair<int, int>> tones;
  bool activated = false;
  CallerLine activatedFor = CallerLine::Local;
  std::string activatedDevice;
  int refreshes = 0;
  int restores = 0;
  int looks = 0;  // ReadKey calls
};

// A watcher's chat, driven by the test: it asks (Wanted), types (Keys),
// and sees what the door did.
class FakeChat : public ChatChannel {
 public:
  bool ChatWanted() const override { return wanted; }
  bool TakeChatKey(std::string& key) override;
  void EndChat() override {
    wanted = false;
    ++endedByDoor;
  }
  void RefuseChat(std::string_view why) override {
    wanted = false;
    refusal = why;
  }

  bool wanted = false;
  std::deque<std::string> keys;
  int endedByDoor = 0;
  std::string refusal;
};

class FakePlatform : public Platform {
 public:
  Clock& GetClock() override { return clock; }
  Line& GetLine() override { return line; }
  Console& GetConsole() override { return console; }
  VideoMemory& Video() override { return video; }
  void Sleep(int milliseconds) override;
  InputReady WaitForInput(int milliseconds) override;
  bool TerminationRequested() override { return terminate; }
  NodeClaim ClaimNode(const std::string& configFile, std::string* why) override {
    claimedOn = configFile;
    if (nodeClaim == NodeClaim::Unavailable) *why = configFile + ": the disk said no";
    return nodeClaim;
  }
  void SyncToDisk(DosFile& file) override {
    file.Sync();
    if (onSync) onSync(file.Path());
    synced.push_back(file.Path());
  }
  void LogToSystem(std::string_view message, int node) override {
    systemLog.push_back("node " + std::to_string(node) + ": " + std::string(message));
  }
  ChatChannel* Chat() override { return &chat; }

  // Called at the start of every WaitForInput, before scripted input
  // arrives; a test can change the world there (drop carrier, signal...).
  std::function<void(FakePlatform&)> onWait;
  // Called at the end of every Sleep, once the clock has moved on: a test
  // can let time-bound things happen there (release a lock, send a signal).
  std::function<void(FakePlatform&)> onSleep;
  // Called as each file is flushed to the disk, with its path.
  std::function<void(const std::string&)> onSync;

  FakeClock clock;
  FakeLine line;
  FakeConsole console;
  FakeChat chat;
  VideoMemory video;
  bool terminate = false;
  NodeClaim nodeClaim = NodeClaim::Claimed;  // what claiming the node gives
  std::string claimedOn;                     // the file it was claimed on
  std::vector<std::string> synced;  // the files flushed to the disk, in order
  std::vector<std::string> systemLog;  // what went to the system log
  int waits = 0;
  int64_t sleptMs = 0;
  // Safety net: a test whose script ran dry fails instead of spinning.
  int maxIdleWaits = 100000;
  int idleWaits = 0;
};

// Text of one row of the video memory (characters only).
std::string RowText(const VideoMemory& video, int row);
