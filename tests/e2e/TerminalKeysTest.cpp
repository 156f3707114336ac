// Keys of real terminals at the real menu and in the bank's amount, over a
// pty: the Linux console's F1 (ESC [ [ A, whose "A" at the menu is the
// attack), rxvt's Shift+Home (ESC [ 7 $, which kept the next key) and F5
// type nothing and swallow nothing after them.
#include <gtest/gtest.h>

#include "CallerSession.h"
#include "ShopWorld.h"

namespace {

using namespace std::chrono;

TEST(TerminalKeys, TypeNothingAtTheMenuOrInTheAmount) {
  ShopWorld world;
  CallerSession caller(world.fixture);
  ASSERT_TRUE(caller.EnterShop());
  caller.process->Mark();
  for (const char* key : {"\x1b[[A", "\x1b[7$"}) {
    caller.process->Send(key);
    caller.process->ReadFor(milliseconds(300));  // a person's pause
  }
  caller.process->Send("g");
  ASSERT_TRUE(caller.Answer("eturn", "d"));
  ASSERT_TRUE(caller.Expect("How much to deposit?"));
  ASSERT_TRUE(caller.TypeKeys("2"));
  caller.process->Send("\x1b[[E");
  ASSERT_TRUE(caller.TypeLine("50"));
  ASSERT_TRUE(caller.Answer("Gold in Bank:", "r"));
  ASSERT_TRUE(caller.Expect("eturn to VARN"));
  const std::string& shown = caller.process->Received();
  EXPECT_EQ(shown.find("Are you sure?"), std::string::npos);
  ASSERT_TRUE(caller.LeaveShop());
  EXPECT_EQ(world.fixture.ReadPlayer(ShopWorld::CallerRecord).GoldInBank, world.before.GoldInBank + 250);
}

}  // namespace
