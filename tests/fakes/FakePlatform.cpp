/*
 * Scripted versions of the clock, the caller's line, the console and the chat, so a program can
 * run in-process with no real devices or delays. Time moves only when the clock is set, stepped or
 * advanced, and Sleep and WaitForInput advance it themselves. Each wait lets in at most one
 * scripted chunk, a key before line bytes, and the reading calls then drain what has arrived.
 * Waits that find nothing are counted, and too many in a row throw.
 */
#include "FakePlatform.h"

#include <stdexcept>

namespace {
constexpr int64_t kMsPerDay = 86400000;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}
}  // namespace

void FakeClock::Set(int year, int month, int day, int hour, int minute, int second, int ms) {
  int64_t days = 0;
  for (int y = 1980; y < year; ++y) days += IsLeap(y) ? 366 : 365;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  days += day - 1;
  // 1980-02-01 00:01:00 gives 31 days, so 31 * 86400000 + 60000 = 2678460000, already past a
  // 32-bit int.
  int64_t to = days * kMsPerDay + ((hour * 60 + minute) * 60 + second) * 1000LL + ms;
  // Must come before ms_ is replaced: the steady clock moves by the distance from the old reading.
  if (to > ms_) steadyMs_ += to - ms_;
  ms_ = to;
}

void FakeClock::AdvanceMs(int64_t ms) {
  ms_ += ms;
  steadyMs_ += ms;
}

LocalTime FakeClock::Now() {
  LocalTime t;
  // Undoes Set: 2678460000 splits into 31 days and 60000 ms; January takes all 31, leaving month
  // 2, day 1, minute 1.
  int64_t days = ms_ / kMsPerDay;
  int64_t rest = ms_ % kMsPerDay;
  int y = 1980;
  while (days >= (IsLeap(y) ? 366 : 365)) days -= IsLeap(y) ? 366 : 365, ++y;
  int m = 1;
  while (days >= DaysInMonth(y, m)) days -= DaysInMonth(y, m), ++m;
  t.Year = y;
  t.Month = m;
  t.Day = static_cast<int>(days) + 1;
  t.Hour = static_cast<int>(rest / 3600000);
  t.Minute = static_cast<int>(rest / 60000 % 60);
  t.Second = static_cast<int>(rest / 1000 % 60);
  t.Millisecond = static_cast<int>(rest % 1000);
  return t;
}

bool FakeLine::OpenPort(int port, int16_t& irqOrStatus, int, int, int32_t baudRate,
                        int16_t flowControl, bool fossil) {
  openedPort = port;
  openedBaud = baudRate;
  openedFlow = flowControl;
  openedFossil = fossil;
  if (!openSucceeds) return false;
  open_ = true;
  // Written only by a fossil open that succeeds; otherwise the caller's value stays as it was.
  if (fossil) irqOrStatus = fossilAnswer;
  return true;
}

void FakeLine::RaiseIfLost() {
  if (carrier || watch_ != 2 || raised_ || !handler_) return;
  // Set before the handler runs, so a handler that writes or polls again, or throws, cannot raise
  // the loss twice.
  raised_ = true;
  handler_();
}

int FakeLine::CharWaiting() {
  if (!open_) return 0;
  ++looks;
  if (!carrier) {
    RaiseIfLost();
    return 0;
  }
  // Says whether anything waits, not how many bytes.
  return available.empty() ? 0 : 1;
}

uint8_t FakeLine::ReadChar() {
  if (available.empty()) return 0;
  uint8_t c = static_cast<uint8_t>(available.front());
  available.erase(0, 1);
  return c;
}

void FakeLine::WriteText(std::string_view bytes) {
  if (!open_) return;
  if (!carrier) {
    RaiseIfLost();
    return;
  }
  sent.append(bytes);
}

bool FakeLine::Arrive() {
  if (script.empty()) return false;
  available += script.front();
  script.pop_front();
  return true;
}

bool FakeConsole::ReadKey(std::string& key) {
  ++looks;
  if (pending.empty()) return false;
  key = pending.front();
  pending.pop_front();
  return true;
}

bool FakeConsole::Arrive() {
  if (script.empty()) return false;
  pending.push_back(script.front());
  script.pop_front();
  return true;
}

void FakePlatform::Sleep(int milliseconds) {
  line.Flush();
  console.Refresh();
  // With zero or less the clock stands still, but the flush, the refresh and onSleep still happen.
  if (milliseconds > 0) {
    clock.AdvanceMs(milliseconds);
    sleptMs += milliseconds;
  }
  if (onSleep) onSleep(*this);
}

InputReady FakePlatform::WaitForInput(int milliseconds) {
  ++waits;
  line.Flush();
  console.Refresh();
  if (onWait) onWait(*this);
  // Local keys first, one chunk at a time, as typed.
  bool keyArrived = console.Arrive();
  bool bytesArrived = !keyArrived && line.Arrive();
  // What a poll would wake for: bytes on the line (a chunk that arrived
  // empty too, as a lone telnet command does) or a hang-up, and keys.
  InputReady ready{.Line = bytesArrived || !line.available.empty() || !line.carrier,
                   .Keyboard = !console.pending.empty()};
  // Ready before the wait, or at once: the poll returns straight away.
  if (ready.Line || ready.Keyboard) {
    // Even an immediate return costs 1 ms, so a loop that watches the clock while input is ready
    // still sees time pass.
    clock.AdvanceMs(1);
    idleWaits = 0;
    return ready;
  }
  // The count restarts at each ready wait, so only idle waits in a row add up: with the default
  // limit the 100001st throws.
  if (++idleWaits > maxIdleWaits) throw std::runtime_error("FakePlatform: script ran dry");
  clock.AdvanceMs(milliseconds > 0 ? milliseconds : 1);
  return ready;
}

std::string RowText(const VideoMemory& video, int row) {
  std::string s;
  for (int c = 1; c <= VideoMemory::Columns; ++c) s += static_cast<char>(video.CharAt(row, c));
  return s;
}

bool FakeChat::TakeChatKey(std::string& key) {
  if (keys.empty()) return false;
  key = std::move(keys.front());
  keys.pop_front();
  return true;
}
