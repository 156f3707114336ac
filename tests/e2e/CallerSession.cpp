/*
 * Plays a caller at the built door's terminal and reports what did not come as a test failure. The
 * constructors take over or start the process and may answer its terminal probe; every later step
 * rests on Expect, which waits for a text before the next key is sent. Steps are chained so that
 * the first missing text stops the rest. They follow the screens: EnterShop ends at the main menu,
 * where Deposit and LeaveShop begin.
 */
#include "CallerSession.h"

#include <regex>

using namespace std::chrono;

// The index is the catalogue number. From row 2 on, ShopPrice is SellPrice plus a quarter: 500
// gives 625.
const CatalogueRow kCatalogue[16] = {
    {"", 0, "", 0, 0, 0},
    {"", 5, "", 1, 100, 0},
    {"Dagger", 10, "Heavy Coat", 3, 500, 625},
    {"Short Sword", 20, "Leather Vest", 10, 1500, 1875},
    {"Long Sword", 30, "Bronze Armour", 15, 5000, 6250},
    {"Huge Axe", 40, "Iron Armour", 25, 15000, 18750},
    {"Bone Cruncher", 60, "Graphite Armour", 35, 50000, 62500},
    {"Twin Swords", 80, "Erdricks Armour", 50, 75000, 93750},
    {"Power Axe", 120, "Armour of Death", 75, 100000, 125000},
    {"Able's Sword", 180, "Able's Armour", 100, 200000, 250000},
    {"Wan's Weapon", 250, "Full Body Armour", 150, 500000, 625000},
    {"Spear of Gold", 350, "Blood Armour", 225, 2000000, 2500000},
    {"Crystal Shard", 500, "Magic Protection", 300, 5000000, 6250000},
    {"Nira's Teeth", 800, "Belar's Mail", 400, 20000000, 25000000},
    {"Blood Sword", 1200, "Golden Armour", 600, 50000000, 62500000},
    {"Death Sword", 1800, "Armour of Lore", 1000, 200000000, 250000000},
};

CallerSession::CallerSession(const DoorFixture& fixture, int node, bool answerProbe,
                             const std::function<void()>& prepareDoor, const std::string& program)
    : CallerSession(std::make_unique<PtyProcess>(program, fixture.Args(node), fixture.Root, prepareDoor),
                    answerProbe) {}

CallerSession::CallerSession(std::unique_ptr<PtyProcess> door, bool answerProbe)
    : process(std::move(door)) {
  // EXPECT rather than ASSERT, which cannot be used in a constructor because it returns; the
  // session goes on after a failure.
  if (answerProbe) {
    EXPECT_TRUE(process->AnswerAnsiProbe()) << "no terminal probe";
  }
}

bool CallerSession::Expect(const std::string& text, milliseconds timeout) {
  if (process->WaitFor(text, timeout)) return true;
  std::string tail = process->ReceivedSinceMark();
  // Only the last 600 bytes are shown, enough to see the screen the door stopped at.
  if (tail.size() > 600) tail = tail.substr(tail.size() - 600);
  ADD_FAILURE() << "did not receive \"" << text << "\"; last bytes: " << ::testing::PrintToString(tail);
  return false;
}

bool CallerSession::Answer(const std::string& prompt, const std::string& keys) {
  if (!Expect(prompt)) return false;
  process->Send(keys);
  return true;
}

bool CallerSession::TypeLine(const std::string& text) {
  if (!TypeKeys(text)) return false;
  process->ReadFor(milliseconds(100));
  process->Send("\r");
  return true;
}

bool CallerSession::TypeKeys(const std::string& text) {
  for (char c : text) {
    // Settle first: a digit could otherwise be found in a colour sequence.
    process->ReadFor(milliseconds(100));
    // The mark comes before the key, so that only a new echo counts: in "55" the second 5 must not
    // be met by the echo of the first.
    process->Mark();
    process->Send(std::string(1, c));
    if (!Expect(std::string(1, c))) return false;
  }
  return true;
}

bool CallerSession::EnterShop() {
  return Answer("Press any key to continue", " ") && Expect("Pausing for five seconds") &&
         Expect("eturn to VARN");
}

// Expects the main menu and comes back to it, so several deposits can follow one another. The
// amount is typed key by key, as the prompt echoes it.
bool CallerSession::Deposit(const std::string& amount) {
  return Answer("", "g") && Answer("eturn", "d") && Expect("How much to deposit?") && TypeLine(amount) &&
         Answer("Gold in Bank:", "r") && Expect("eturn to VARN");
}

bool CallerSession::LeaveShop() {
  process->Send("r");
  if (!Expect("Pausing for five seconds")) return false;
  auto code = WaitExit();
  EXPECT_EQ(code, std::optional<int>(0));
  // A door that did not exit in time gives an empty optional, which is not equal to 0, so this is
  // false as well.
  return code == 0;
}

bool OnlyTheErrorLine(const std::string& received) {
  static const std::regex line("^(\x1b\\[0;32m)?Program ERROR, please notify the SysOp \\.\\.\\.\r\n$");
  // The whole of the received bytes must match, so anything before or after the one line fails.
  return std::regex_match(received, line);
}
