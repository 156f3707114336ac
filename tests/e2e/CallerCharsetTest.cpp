// The caller's character set over a pty, with a terminal of the test's own
// that answers the cursor request from where its cursor really is: a UTF-8
// terminal counts a character as one cell, a CP437 one each byte.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

#include "CallerSession.h"
#include "ShopWorld.h"
#include "VisitSteps.h"

namespace {

using namespace std::chrono;

enum class Reads { Utf8, Cp437 };

// Waits for the cursor request and answers with the column the cursor
// stands in after what came since the last CR before it.
bool AnswerFromTheCursor(PtyProcess& terminal, Reads reads) {
  if (!terminal.WaitFor("\x1b[6n")) return false;
  const std::string& got = terminal.Received();
  const size_t request = got.rfind("\x1b[6n");
  const size_t cr = got.rfind('\r', request);
  int cells = 0;
  for (size_t i = cr == std::string::npos ? 0 : cr + 1; i < request; ++i) {
    if (got[i] == '\x1b') {  // a colour sequence moves no cursor: up to its final letter
      while (i < request && !std::isalpha(static_cast<unsigned char>(got[i]))) ++i;
      continue;
    }
    if (reads == Reads::Cp437 || (static_cast<uint8_t>(got[i]) & 0xC0) != 0x80) ++cells;
  }
  terminal.Send("\x1b[1;" + std::to_string(1 + cells) + "R");
  return true;
}

// Where the first invalid UTF-8 sequence starts, or npos.
size_t FirstInvalidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                          : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return i;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<uint8_t>(bytes[i + k]) & 0xC0) != 0x80) return i;
    i += length;
  }
  return std::string_view::npos;
}

void WithCharset(const char* value) {
  if (value) setenv("PAWNSHOP_CHARSET", value, 1);
  else unsetenv("PAWNSHOP_CHARSET");
}

// From the probe to the tip's banner, the advert and its key prompt.
bool ToTheTip(CallerSession& caller) {
  return caller.EnterShop() && (caller.process->Send("t"), caller.Expect(kContinue));
}

TEST(CallerCharset, AUtf8TerminalGetsTheBannersShadesAndNothingButUtf8) {
  ShopWorld world;
  CallerSession caller(world.fixture, 1, false, [] { WithCharset(nullptr); });
  ASSERT_TRUE(AnswerFromTheCursor(*caller.process, Reads::Utf8));
  ASSERT_TRUE(ToTheTip(caller));
  caller.process->Send(" ");
  ASSERT_TRUE(caller.Expect("Thanks I will try it out.") && caller.Expect(kContinue));
  caller.process->Send(" ");
  ASSERT_TRUE(caller.Expect("eturn to VARN"));
  ASSERT_TRUE(caller.LeaveShop());
  const std::string& got = caller.process->Received();
  for (const char* shade : {"░", "▒", "▓", "█"}) EXPECT_NE(got.find(shade), std::string::npos) << shade;
  EXPECT_EQ(got.find("\xef\xbf\xbd"), std::string::npos) << "a replacement character";
  const size_t bad = FirstInvalidUtf8(got);
  EXPECT_EQ(bad, std::string::npos) << ::testing::PrintToString(got.substr(bad == std::string::npos ? 0 : bad, 40));
}

// What a CP437 terminal gets after the probe is what the door sends with
// PAWNSHOP_CHARSET=cp437, which asks nothing: today's bytes.
TEST(CallerCharset, ACp437TerminalGetsTodaysBytesAfterTheProbe) {
  auto visit = [](const char* charset, bool answerFromTheCursor) {
    ShopWorld world;
    CallerSession caller(world.fixture, 1, !answerFromTheCursor, [charset] { WithCharset(charset); });
    if (answerFromTheCursor) {
      EXPECT_TRUE(AnswerFromTheCursor(*caller.process, Reads::Cp437));
    }
    EXPECT_TRUE(ToTheTip(caller));
    std::string got = caller.process->Received();
    got.resize(got.rfind(kContinue) + sizeof kContinue - 1);
    caller.process->HangUp();
    caller.WaitExit();
    const size_t setUp = got.find("\x1b[?6h");
    EXPECT_NE(setUp, std::string::npos);
    return std::make_pair(got.substr(0, setUp), got.substr(setUp));
  };
  auto [askedProbe, asked] = visit(nullptr, true);
  auto [todaysProbe, today] = visit("cp437", false);
  EXPECT_EQ(askedProbe, "\x1b[0;8;30;40m\r\xe2\x96\x91\x1b[0m\x1b[6n\r   \r\x1b[1;24r");
  EXPECT_EQ(todaysProbe, "\x1b[6n\x1b[1;24r");
  EXPECT_EQ(asked, today);
  for (char shade : {'\xb0', '\xb1', '\xb2', '\xdb'}) EXPECT_NE(asked.find(shade), std::string::npos) << +shade;
}

}  // namespace
