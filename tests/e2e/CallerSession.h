#pragma once
// A caller's session with the built door over a pty: waits for texts the
// way a person reads the screen before pressing the next key.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DoorFixture.h"
#include "PtyProcess.h"

class CallerSession {
 public:
  CallerSession(const DoorFixture& fixture, int node = 1, bool answerProbe = true,
                const std::function<void()>& prepareDoor = {}, const std::string& program = PawnshopBinary());
  // A door already started on another kind of line.
  CallerSession(std::unique_ptr<PtyProcess> door, bool answerProbe = true);

  // Fails the test (non-fatally) and returns false when the text does not come.
  bool Expect(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(12));
  // Waits for the text, then sends the key(s).
  bool Answer(const std::string& prompt, const std::string& keys);
  // Types a line key by key, each after the echo of the one before, as a
  // person types.
  bool TypeLine(const std::string& text);
  // The same keys without the Enter: the caller is still typing.
  bool TypeKeys(const std::string& text);
  // From the intro screen to the main menu.
  bool EnterShop();
  // From the main menu to the bank, the amount deposited, and back at the menu.
  bool Deposit(const std::string& amount);
  // From the main menu out through the credits; true when the door exited 0.
  bool LeaveShop();
  std::optional<int> WaitExit() { return process->WaitExit(std::chrono::seconds(20)); }

  std::unique_ptr<PtyProcess> process;
};

// What a caller reads of a start-up that ends: the one line, in its colour
// when the drop file said ANSI, and nothing else.
bool OnlyTheErrorLine(const std::string& received);

// Prices and powers of the catalogue, for checking what a purchase did.
struct CatalogueRow {
  const char* Weapon;
  int WeaponStrength;
  const char* Armour;
  int ArmourDefence;
  double SellPrice;
  double ShopPrice;
};
extern const CatalogueRow kCatalogue[16];
