// A visit over the caller's own TCP connection, as a BBS that hands over
// its telnet socket gives it: what the client negotiates, at connect and in
// the middle of the visit, never reaches the game, and the door's 255s
// arrive doubled.
#include <gtest/gtest.h>

#include <utility>

#include "CallerSession.h"
#include "LoopbackSocket.h"
#include "PtySpawn.h"
#include "ShopWorld.h"
#include "VisitSteps.h"

namespace {

using namespace std::chrono;
using namespace std::string_literals;

// WILL TERMINAL-TYPE, WILL NAWS, DO ECHO, DO SUPPRESS-GO-AHEAD, and the
// window size, as clients open a session.
const std::string kConnect = "\xff\xfb\x18\xff\xfb\x1f\xff\xfd\x01\xff\xfd\x03\xff\xfa\x1f\0P\0\x19\xff\xf0"s;
// What the door sends of telnet, each once: DONT TERMINAL-TYPE, DONT NAWS, and
// its own offer WILL ECHO, WILL SUPPRESS-GO-AHEAD (which the DOs above agree to).
const char* const kAnswers[] = {"\xff\xfe\x18", "\xff\xfe\x1f", "\xff\xfb\x01", "\xff\xfb\x03"};
// "ANSI" as the terminal type; a window of 120 ("x") by 40 ("(").
const std::string kTerminalType = "\xff\xfa\x18\0ANSI\xff\xf0"s;
const std::string kWindowSize = "\xff\xfa\x1f\0x\0(\xff\xf0"s;
const std::string kWeapon = "Axe\xff\xffX";

// Bob with gold to deposit and a weapon whose name holds two 255s.
void GoldAndTheAxe(PlayerRecord& bob) {
  bob.GoldOnHand = 1000;
  bob.WeaponName = PadText(kWeapon, 20);
}

// telnet: PAWNSHOP_TELNET for the door, unset when null.
std::unique_ptr<PtyProcess> DoorOnSocket(const DoorFixture& fixture, LoopbackSocket& socket,
                                         const char* telnet = nullptr) {
  pid_t pid = ForkOnLine(socket.Door, -1, [&] {
    if (telnet) setenv("PAWNSHOP_TELNET", telnet, 1);
    else unsetenv("PAWNSHOP_TELNET");
    ExecProgram(PawnshopBinary(), fixture.Args(1), fixture.Root);
  });
  socket.CloseDoorEnd();
  return std::make_unique<PtyProcess>(pid, std::exchange(socket.Caller, -1));
}

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// Sends bytes that must change nothing, and checks that nothing comes back.
void ExpectNoEffect(CallerSession& caller, const std::string& bytes, const char* what) {
  caller.process->ReadFor(milliseconds(300));
  caller.process->Mark();
  caller.process->Send(bytes);
  caller.process->ReadFor(milliseconds(1500));
  EXPECT_EQ(caller.process->ReceivedSinceMark(), "") << what << " was read as keys";
}

}  // namespace

TEST(TelnetVisit, NegotiationsAtConnectAndDuringTheVisitChangeNothing) {
  ShopWorld world(GoldAndTheAxe);
  LoopbackSocket socket;
  ASSERT_TRUE(socket.Connect(AF_INET));
  auto door = DoorOnSocket(world.fixture, socket);
  door->Send(kConnect);
  CallerSession caller(std::move(door));  // answers the ANSI probe
  ASSERT_TRUE(caller.Expect("\x1b[1;24r\x1b[?6h")) << "ANSI not detected";
  ASSERT_TRUE(caller.EnterShop());
  for (const char* answer : kAnswers)
    EXPECT_EQ(Count(caller.process->Received(), answer), 1u) << testing::PrintToString(answer);

  // At the menu the "A" of the terminal type would attack Tam.
  ExpectNoEffect(caller, kTerminalType, "the terminal type");

  // 1, a window-size report, 2, Enter: 12 deposited.
  Progress p(caller, world.before);
  ASSERT_TRUE(Choose(p, "g") && caller.Answer("eturn", "d") && caller.Expect("How much to deposit?"));
  ASSERT_TRUE(caller.TypeKeys("1"));
  ExpectNoEffect(caller, kWindowSize, "the window size");
  ASSERT_TRUE(caller.TypeKeys("2"));
  caller.process->ReadFor(milliseconds(100));
  caller.process->Send("\r\n");
  ASSERT_TRUE(caller.Expect("Gold in Bank:") && caller.Answer("eturn", "r") && caller.Expect("eturn to VARN"));
  p.Expected.GoldOnHand -= 12;
  p.Expected.GoldInBank += 12;

  // The weapon's two 255s arrive as four.
  size_t statsFrom = caller.process->Received().size();
  ASSERT_TRUE(Choose(p, "v") && caller.Expect(kContinue));
  const std::string& received = caller.process->Received();
  size_t at = received.find("Axe", statsFrom);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(received.substr(at, 8), "Axe\xff\xff\xff\xffX");
  ASSERT_TRUE(caller.Answer("", " ") && caller.Expect("eturn to VARN"));

  ASSERT_TRUE(caller.LeaveShop());
  world.ExpectPlayerFile(p.Expected);
}

namespace {

// A telnet visit of Bob's entered as far as the menu.
struct TelnetCaller {
  explicit TelnetCaller(ShopWorld& world) {
    EXPECT_TRUE(socket.Connect(AF_INET));
    auto door = DoorOnSocket(world.fixture, socket);
    door->Send(kConnect);
    caller = std::make_unique<CallerSession>(std::move(door));
  }
  LoopbackSocket socket;
  std::unique_ptr<CallerSession> caller;
};

}  // namespace

// Each Ctrl-C of a telnet client sends IP and DO TIMING-MARK and shows
// nothing more until the answer: every one of them is answered, however
// many the visit sees.
TEST(TelnetVisit, EveryTimingMarkIsAnswered) {
  ShopWorld world;
  TelnetCaller telnet(world);
  CallerSession& caller = *telnet.caller;
  ASSERT_TRUE(caller.EnterShop());
  const std::string refused = "\xff\xfc\x06";
  for (int i = 0; i < 12; ++i) {
    caller.process->Send("\xff\xf4\xff\xfd\x06");
    caller.process->ReadFor(milliseconds(300));
  }
  EXPECT_EQ(Count(caller.process->Received(), refused), 12u);
  ASSERT_TRUE(caller.LeaveShop());
}

// A window 255 columns wide reported without doubling its 255, at the
// purchase question: the "(" of its height would have bought the item.
TEST(TelnetVisit, AnUndoubled255InsideAWindowSizeBuysNothing) {
  ShopWorld world([](PlayerRecord& bob) { bob.GoldOnHand = 300000000; });
  TelnetCaller telnet(world);
  CallerSession& caller = *telnet.caller;
  ASSERT_TRUE(caller.EnterShop());
  caller.process->Send("b");
  ASSERT_TRUE(caller.Answer("Which item would you like to buy?", "1") && caller.Expect("Buy it?"));
  ExpectNoEffect(caller, "\xff\xfa\x1f\0\xff\0(\xff\xf0"s, "the window size");
  caller.process->Send("\r\n");
  ASSERT_TRUE(caller.Expect("eturn to VARN"));
  ASSERT_TRUE(caller.LeaveShop());
  world.ExpectPlayerFile(world.before);
}

// A raw client (netcat) on the TCP line negotiates nothing and ends each
// line with LF alone: that is Enter, at the bank's amount as at a menu.
TEST(TelnetVisit, ARawClientsLfIsEnter) {
  ShopWorld world([](PlayerRecord& bob) { bob.GoldOnHand = 1000; });
  LoopbackSocket socket;
  ASSERT_TRUE(socket.Connect(AF_INET));
  CallerSession caller(DoorOnSocket(world.fixture, socket));
  ASSERT_TRUE(caller.Answer(kContinue, "\n") && caller.Expect("eturn to VARN"));
  Progress p(caller, world.before);
  ASSERT_TRUE(Choose(p, "g") && caller.Answer("eturn", "d") && caller.Expect("How much to deposit?"));
  ASSERT_TRUE(caller.TypeKeys("12"));
  caller.process->Send("\n");
  ASSERT_TRUE(caller.Expect("Gold in Bank:") && caller.Answer("eturn", "r") && caller.Expect("eturn to VARN"));
  p.Expected.GoldOnHand -= 12;
  p.Expected.GoldInBank += 12;
  ASSERT_TRUE(caller.LeaveShop());
  world.ExpectPlayerFile(p.Expected);
}

// A host that has already spoken telnet hands over the TCP connection, or a
// bridge that speaks none stands in front: with telnet off the door offers
// nothing, answers nothing, and every byte is a plain byte both ways. At the
// menu a 255 is a key that names no choice, and the "g" after it opens the
// bank (with telnet, IAC "g" would be a command and both gone).
TEST(TelnetVisit, WithTelnetOffARawSocketCarriesPlainBytes) {
  ShopWorld world(GoldAndTheAxe);
  LoopbackSocket socket;
  ASSERT_TRUE(socket.Connect(AF_INET));
  CallerSession caller(DoorOnSocket(world.fixture, socket, "off"));
  ASSERT_TRUE(caller.Expect("\x1b[1;24r\x1b[?6h")) << "ANSI not detected";
  ASSERT_TRUE(caller.EnterShop());
  Progress p(caller, world.before);
  // Three keys that name no choice: the menu again, three times.
  caller.process->Send("\xff\xfd\x18");
  caller.process->ReadFor(milliseconds(1000));
  caller.process->Mark();
  ASSERT_TRUE(Choose(p, "\xffg") && caller.Expect("Tam's Bank"));
  ASSERT_TRUE(caller.Answer("eturn", "d") && caller.Expect("How much to deposit?"));
  ASSERT_TRUE(caller.TypeKeys("12"));
  caller.process->Send("\r");
  ASSERT_TRUE(caller.Expect("Gold in Bank:") && caller.Answer("eturn", "r") && caller.Expect("eturn to VARN"));
  ASSERT_TRUE(Choose(p, "v") && caller.Expect(kWeapon));  // the name's 255s arrive single
  ASSERT_TRUE(caller.Answer(kContinue, " ") && caller.Expect("eturn to VARN"));
  p.Expected.GoldOnHand -= 12;
  p.Expected.GoldInBank += 12;
  ASSERT_TRUE(caller.LeaveShop());
  const std::string& received = caller.process->Received();
  EXPECT_EQ(Count(received, "\xff"), Count(received, kWeapon) * 2) << "a byte 255 that is no part of the name";
  world.ExpectPlayerFile(p.Expected);
}

// A client that answers each refusal with the same request again (DONT x
// with WILL x, WONT x with DO x) for as long as it is answered: each request
// is refused once, the loop ends there, and the keys still work.
TEST(TelnetVisit, AClientAskingAgainAfterEachRefusalIsAnsweredOnce) {
  ShopWorld world;
  TelnetCaller telnet(world);
  CallerSession& caller = *telnet.caller;
  ASSERT_TRUE(caller.EnterShop());
  PtyProcess& line = *caller.process;
  line.Mark();
  line.Send("\xff\xfb\x27\xff\xfd\x27");  // WILL and DO NEW-ENVIRON
  std::string answered;
  // Bounded, since a door that answers every time never falls quiet.
  for (int round = 0, quiet = 0; round < 50 && quiet < 5; ++round) {
    line.ReadFor(milliseconds(100));
    std::string again;
    const std::string got = line.ReceivedSinceMark();
    line.Mark();
    answered += got;
    quiet = got.empty() ? quiet + 1 : 0;
    for (size_t at = got.find('\xff'); at != std::string::npos && at + 2 < got.size(); at = got.find('\xff', at + 3))
      if (got[at + 1] == '\xfe' || got[at + 1] == '\xfc')
        again += {'\xff', got[at + 1] == '\xfe' ? '\xfb' : '\xfd', got[at + 2]};
    if (!again.empty()) line.Send(again);
  }
  EXPECT_EQ(answered, "\xff\xfe\x27\xff\xfc\x27");
  ASSERT_TRUE(caller.LeaveShop());
}
