/*
 * Builds the in-process shop that the tests drive, and the text helpers they search its output
 * with. The constructor prepares the door with a default setup; StartDoor then writes the files,
 * adds the command line, name and version, prepares the door again and runs its start-up. Only
 * after that does the door hold the record from `player`, and the start-up's own output is cleared
 * so that a test sees just what it causes.
 */
#include "ShopTestRig.h"

#include <stdexcept>

float ScriptedRandom::Next() {
  if (values_.empty()) throw std::runtime_error("the test's random numbers ran dry");
  float v = values_.front();
  values_.pop_front();
  ++Drawn;
  return v;
}

// Item 2 owns the lowest band, which starts at 0; item 3 starts at threshold 0, item 4 at
// threshold 1, and so on.
float StockDraw(int item) { return item == 2 ? 0.0f : StockThresholds.at(item - 3); }

std::string WithoutSequences(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      // Steps over ESC and the bracket, then up to the closing letter, which the loop's own
      // increment passes. An unfinished sequence is dropped to the end of the text.
      i += 2;
      while (i < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[i]))) ++i;
      continue;
    }
    out += bytes[i];
  }
  return out;
}

size_t Occurrences(std::string_view haystack, std::string_view needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

namespace {
// The shop owns the source; `out` is a plain pointer for the test to look through. `random` must
// stay declared before `shop`, or its nullptr initialiser would run later and wipe the pointer set
// here.
std::unique_ptr<RandomSource> MakeRandom(std::deque<float>& draws, ScriptedRandom*& out) {
  auto r = std::make_unique<ScriptedRandom>(draws);
  out = r.get();
  return r;
}
}  // namespace

ShopTest::ShopTest()
    : shop(door, MakeRandom(draws, random)), savedCwd_(std::filesystem::current_path()) {
  host.clock.Set(2024, 3, 5, 10, 0, 0);
  door.Prepare(setup_);
}

ShopTest::~ShopTest() { std::filesystem::current_path(savedCwd_); }

void ShopTest::WriteFiles() {
  files.Write(player, dropName);
  setup_.CommandLine = "/CP" + files.DoorDir + " /N1";
  door.Prepare(setup_);
  // The terminal answers the start-up's cursor-position request.
  host.line.available = "\x1b[1;1R";
}

void ShopTest::StartDoor() {
  WriteFiles();
  setup_.DoorName = PadText("Tam's Pawn Shop", 30);
  setup_.DoorVersion = PadText(" v1.0", 10);
  door.Prepare(setup_);
  ASSERT_EQ(door.StartDoor(), Visit::Stay);
  ASSERT_EQ(door.CallerTerminal().AnsiMode, 1);
  ClearSent();
}

void ShopTest::Type(std::string_view keys) {
  for (char c : keys) host.line.Type(std::string(1, c));
}

void ShopTest::Stock(int weapon1, int weapon2, int armour1, int armour2) {
  // Going through DrawStock builds the stock from random numbers by the shop's own rule, not from
  // fields filled in by hand.
  shop.State.Stock = DrawStock(StockDraw(weapon1), StockDraw(weapon2), StockDraw(armour1), StockDraw(armour2));
}

std::string ShopTest::RegisterFile(const std::string& name) const {
  return files.ReadFile(files.DoorDir + "/" + name);
}
