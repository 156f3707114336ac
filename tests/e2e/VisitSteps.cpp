/*
 * Plays the shared steps of a visit by sending keys and waiting for the text that must follow. A
 * step that waits returns false at the first text that does not come, and changes the expected
 * record only after its last one.
 */
#include "VisitSteps.h"

bool EnterShop(Progress& p) { return p.Caller.EnterShop(); }

// Sends without waiting and always returns true, so that it can open a chain of && conditions.
bool Choose(Progress& p, const char* key) {
  p.Caller.process->Send(key);
  return true;
}

bool Deposit(Progress& p, int amount) {
  CallerSession& c = p.Caller;
  if (!(Choose(p, "g") && c.Answer("eturn", "d") && c.Expect("How much to deposit?") &&
        c.TypeLine(std::to_string(amount)) && c.Expect("Gold in Bank:") && c.Answer("eturn", "r") &&
        c.Expect("eturn to VARN")))
    return false;
  p.Expected.GoldOnHand -= amount;
  p.Expected.GoldInBank += amount;
  return true;
}

bool EnterAndDeposit(Progress& p) { return EnterShop(p) && Deposit(p, 250); }

bool TellTip(Progress& p) {
  CallerSession& c = p.Caller;
  if (!(Choose(p, "t") && c.Answer(kContinue, " ") && c.Expect("Thanks I will try it out.") &&
        c.Answer(kContinue, " ") && c.Expect("eturn to VARN")))
    return false;
  p.Expected.Charm += 2;
  return true;
}

bool IntoTheLeavingCredits(Progress& p) {
  p.Caller.process->Send("r");
  if (!p.Caller.Expect("Pausing for five seconds") || !p.Caller.Expect(". ")) return false;
  p.RegisterWritten = true;
  return true;
}

// Run by the test itself, since a failed ASSERT_TRUE only leaves this function.
void DepositAndLeave(ShopWorld& world, const std::function<void()>& prepareDoor) {
  CallerSession caller(world.fixture, 1, true, prepareDoor);
  Progress progress(caller, world.before);
  ASSERT_TRUE(EnterAndDeposit(progress));
  ASSERT_TRUE(caller.LeaveShop());
  world.ExpectPlayerFile(progress.Expected);
}
