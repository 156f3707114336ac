#pragma once
// Steps of a visit shared by the fault tests, each keeping track of what
// the caller's record must hold once it is done.
#include <functional>
#include <string>

#include "CallerSession.h"
#include "ShopWorld.h"

inline constexpr char kContinue[] = "Press any key to continue";

// Where the visit has got to, and what the caller's record must hold by then.
struct Progress {
  Progress(CallerSession& caller, const PlayerRecord& before) : Caller(caller), Expected(before) {}
  CallerSession& Caller;
  PlayerRecord Expected;
  bool RegisterWritten = false;
  // For what only the record can tell (which item was on offer).
  std::function<void(PlayerRecord& expected, const PlayerRecord& onDisk)> Complete;
};

bool EnterShop(Progress& p);
// A key at the menu, which is already on the screen.
bool Choose(Progress& p, const char* key);
// From the menu into the bank, a deposit, and back to the menu.
bool Deposit(Progress& p, int amount);
bool EnterAndDeposit(Progress& p);
// From the menu through Tam's tip and back: 2 charm.
bool TellTip(Progress& p);
// The menu's R, through the register's write, to the first dot of the credits.
bool IntoTheLeavingCredits(Progress& p);
// A whole visit of Bob's with a deposit; checks that his record keeps it.
void DepositAndLeave(ShopWorld& world, const std::function<void()>& prepareDoor = {});
