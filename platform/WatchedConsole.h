#pragma once
// The sysop's console as the door sees it: the terminal's own console and
// the watchers of the node's console socket as one. Each refresh goes to
// both; keys come from the terminal first, then from the watchers, as keys
// of the local keyboard.
#include "platform/Console.h"
#include "platform/ConsoleShare.h"

class WatchedConsole : public Console {
 public:
  WatchedConsole(Console& own, ConsoleShare& share) : own_(own), share_(share) {}

  using Console::Activate;
  void Activate(CallerLine line, const std::string& callerDevice) override { own_.Activate(line, callerDevice); }
  void Refresh() override {
    own_.Refresh();
    share_.Publish();
  }
  bool ReadKey(std::string& key) override { return own_.ReadKey(key) || share_.TakeKey(key); }
  void Tone(int hertz, int milliseconds) override { own_.Tone(hertz, milliseconds); }
  int KeyFd() const override { return own_.KeyFd(); }
  std::string WhyNoScreen() const override { return own_.WhyNoScreen(); }
  // The end of the run: the watchers are told and the socket goes.
  void Restore() override {
    own_.Restore();
    share_.Close();
  }

 private:
  Console& own_;
  ConsoleShare& share_;
};
