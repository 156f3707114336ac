// A caller streams 2 MiB of digits at the bank's prompt: the line keeps 255
// of them, the door's memory stays what a short amount costs, no gold is
// made or lost, and the visit goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>

#include "ShopWorld.h"
#include "VisitSteps.h"

namespace {

using namespace std::chrono;

// The process's peak resident memory so far (VmHWM), in KiB; -1 unknown.
int64_t PeakKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  return -1;
}

// The nines in what the door sent, colour sequences left out.
size_t DigitsOutsideSequences(const std::string& sent) {
  size_t nines = 0;
  for (size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] == '\x1b') i = std::min(sent.find('m', i), sent.size());
    else if (sent[i] == '9') ++nines;
  }
  return nines;
}

struct TypedAmount {
  int64_t PeakKib = -1;
  size_t Echoed = 0;  // digits the door echoed
};

// A deposit of `digits` nines, sent as fast as the line takes them (the
// echo read as it comes); the amount is too much, and the bank's menu
// comes back. Then 12 deposited and the visit left through the menu.
TypedAmount DepositNines(ShopWorld& world, size_t digits) {
  TypedAmount result;
  CallerSession caller(world.fixture);
  Progress p(caller, world.before);
  if (!(EnterShop(p) && Choose(p, "g") && caller.Answer("eturn", "d") && caller.Expect("How much to deposit?")))
    return result;
  caller.process->ReadFor(milliseconds(100));
  caller.process->Mark();
  caller.process->SendReading(std::string(digits, '9'));
  caller.process->ReadFor(milliseconds(500));
  result.Echoed = DigitsOutsideSequences(caller.process->ReceivedSinceMark());
  caller.process->Send("\r");
  if (!caller.Expect("You don't have that much!") || !caller.Expect("Gold in Bank:")) return result;
  caller.process->ReadFor(milliseconds(200));
  result.PeakKib = PeakKib(caller.process->Pid());
  if (!(caller.Answer("eturn", "r") && caller.Expect("eturn to VARN") && Deposit(p, 12) && caller.LeaveShop()))
    return result;
  world.ExpectPlayerFile(p.Expected);  // nothing but the 12 moved
  return result;
}

TEST(LongLine, TwoMebibytesAtTheBanksPromptKeep255AndMemoryFlat) {
  ShopWorld shortWorld([](PlayerRecord& bob) { bob.GoldOnHand = 1000; });
  TypedAmount shortLine = DepositNines(shortWorld, 10);
  ShopWorld longWorld([](PlayerRecord& bob) { bob.GoldOnHand = 1000; });
  TypedAmount longLine = DepositNines(longWorld, 2 << 20);
  EXPECT_EQ(shortLine.Echoed, 10u);
  EXPECT_EQ(longLine.Echoed, 255u);
  ASSERT_GT(shortLine.PeakKib, 0);
  ASSERT_GT(longLine.PeakKib, 0);
  // A line of 2 MiB would cost at least that much; the door's other memory
  // varies by far less between two runs.
  EXPECT_LT(longLine.PeakKib - shortLine.PeakKib, 1024)
      << "peak " << longLine.PeakKib << " KiB against " << shortLine.PeakKib << " KiB for 10 digits";
  std::cout << "door peak memory: " << shortLine.PeakKib << " KiB with 10 digits, " << longLine.PeakKib
            << " KiB with 2 MiB\n";
}

}  // namespace
