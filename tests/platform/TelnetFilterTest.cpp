// Transcripts of the telnet filter: what the caller's client sends, what
// reaches the door as keys, and what the door answers.
#include <gtest/gtest.h>

#include <string>

#include "platform/TelnetFilter.h"

namespace {

using namespace std::string_literals;

// Keys and Replies are the totals for the whole of Received, however it is split into reads. They
// are std::string because NUL bytes occur in them; literals with a NUL need the s suffix, or they
// would end there. Some literals are broken in two because a hex escape takes in every hex digit
// after it, such as the b in "\xff" "b".
struct Transcript {
  const char* Title;
  std::string Received;
  std::string Keys;
  std::string Replies;
};

// Builds the floods. A hundred equal requests get AnswersPerOption refusals; switching an option
// on and off takes two answers each round, so only half as many rounds are answered, which needs
// AnswersPerOption to be even.
std::string Repeated(const std::string& bytes, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += bytes;
  return all;
}

// IAC = \xff, SB \xfa, SE \xf0, WILL \xfb, WONT \xfc, DO \xfd, DONT \xfe.
const Transcript kTranscripts[] = {
    {"text passes", "Abc 123", "Abc 123", ""},
    {"IAC IAC is the byte 255", "a\xff\xff" "b", "a\xff" "b", ""},
    {"CR LF is one Enter", "1\r\n2", "1\r2", ""},
    {"CR NUL is one Enter", "1\r\0"s "2", "1\r2", ""},
    {"CR CR LF is two", "\r\r\n", "\r\r", ""},
    {"LF and NUL on their own stay", "\n\0a\0"s, "\n\0a\0"s, ""},
    {"a command inside CR LF leaves it one Enter", "\r\xff\xf1\n", "\r", ""},
    {"IAC IAC after CR: the 255 is data", "\r\xff\xff\n", "\r\xff\n", ""},
    {"terminal type at the menu", "\xff\xfa\x18\0ANSI\xff\xf0"s "x", "x", ""},
    {"window size inside a bank amount", "1\xff\xfa\x1f\0x\0(\xff\xf0"s "2\r\n", "12\r", ""},
    {"a 255 inside a subnegotiation is doubled there", "\xff\xfa\x1f\0\xff\xff\0\x19\xff\xf0"s "k", "k", ""},
    {"an SE without IAC does not end it", "\xff\xfa\x18\xf0" "A\xff\xf0" "b", "b", ""},
    {"other commands are dropped", "a\xff\xf1" "b\xff\xf6" "c\xff\xf9" "d\xff\xf4\xff\xf2\xff\xf0\xff\xef" "e",
     "abcde", ""},
    {"a window 255 columns wide, its 255 not doubled, is all window size",
     "\xff\xfa\x1f\0\xff\0(\xff\xf0"s "n", "n", ""},
    {"only IAC SE ends a subnegotiation", "\xff\xfa\x18garbage\xff\xfd\x01z\xff\xf0" "k", "k", ""},
    {"echo, go-ahead and binary are what the door does",
     "\xff\xfd\x01\xff\xfd\x03\xff\xfd\x00"s, "", "\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00"s},
    {"an agreed option is not confirmed again", "\xff\xfd\x01\xff\xfd\x01", "", "\xff\xfb\x01"},
    {"other requests for us are refused, once", "\xff\xfd\x18\xff\xfd\x18\xff\xfd\x1f",
     "", "\xff\xfc\x18\xff\xfc\x1f"},
    {"asked off in between, refused again", "\xff\xfd\x18\xff\xfe\x18\xff\xfd\x18\xff\xfb\x18\xff\xfc\x18\xff\xfb\x18",
     "", "\xff\xfc\x18\xff\xfc\x18\xff\xfe\x18\xff\xfe\x18"},
    {"each direction refused on its own", "\xff\xfd\x18\xff\xfb\x18\xff\xfd\x18\xff\xfb\x18", "",
     "\xff\xfc\x18\xff\xfe\x18"},
    {"the client's offers are refused", "\xff\xfb\x18\xff\xfb\x1f\xff\xfb\x00"s, "",
     "\xff\xfe\x18\xff\xfe\x1f\xff\xfe\x00"s},
    {"the client may stop sending go-aheads", "\xff\xfb\x03\xff\xfb\x03", "", "\xff\xfd\x03"},
    {"refusals of what is off get no answer", "\xff\xfe\x01\xff\xfc\x03\xff\xfe\x18\xff\xfc\x1f", "", ""},
    {"a refusal of what is on is confirmed once",
     "\xff\xfd\x01\xff\xfe\x01\xff\xfe\x01\xff\xfb\x03\xff\xfc\x03\xff\xfc\x03", "",
     "\xff\xfb\x01\xff\xfc\x01\xff\xfd\x03\xff\xfe\x03"},
    {"every Ctrl-C's timing mark is answered", Repeated("\xff\xf4\xff\xfd\x06", 12) + "k", "k",
     Repeated("\xff\xfc\x06", 12)},
    {"a client repeating its offer after each refusal costs one answer", Repeated("\xff\xfb\x18", 20), "",
     "\xff\xfe\x18"},
    {"an option turned on and off for ever stops being answered",
     Repeated("\xff\xfd\x01\xff\xfe\x01", 50), "",
     Repeated("\xff\xfb\x01\xff\xfc\x01", TelnetFilter::ChangesPerOption / 2)},
    {"a client's offer turned on and off for ever, the same",
     Repeated("\xff\xfb\x03\xff\xfc\x03", 50), "",
     Repeated("\xff\xfd\x03\xff\xfe\x03", TelnetFilter::ChangesPerOption / 2)},
};

// The strings are new for each call but the filter keeps its state, so a transcript can be passed
// in pieces and the results joined.
std::pair<std::string, std::string> Filter(TelnetFilter& filter, std::string_view bytes) {
  std::string keys, replies;
  filter.Receive(bytes, keys, replies);
  return {keys, replies};
}

}  // namespace

TEST(TelnetFilterTest, Transcripts) {
  for (const Transcript& t : kTranscripts) {
    // Agreed options and used-up answers stay in a filter, so each transcript starts with a new
    // one.
    TelnetFilter filter;
    auto [keys, replies] = Filter(filter, t.Received);
    EXPECT_EQ(keys, t.Keys) << t.Title;
    EXPECT_EQ(replies, t.Replies) << t.Title;
  }
}

// A sequence split over two reads anywhere, or over one read per byte, is
// the same sequence.
TEST(TelnetFilterTest, SplitReadsGiveTheSameTranscript) {
  for (const Transcript& t : kTranscripts) {
    for (size_t cut = 1; cut < t.Received.size(); ++cut) {
      TelnetFilter filter;
      auto [keys, replies] = Filter(filter, std::string_view(t.Received).substr(0, cut));
      // The same filter carries on from the cut. With "1\r\n2" cut after the CR, the first part
      // gives "1\r" and the second must still drop the LF and give only "2".
      auto [moreKeys, moreReplies] = Filter(filter, std::string_view(t.Received).substr(cut));
      EXPECT_EQ(keys + moreKeys, t.Keys) << t.Title << ", cut at " << cut;
      EXPECT_EQ(replies + moreReplies, t.Replies) << t.Title << ", cut at " << cut;
    }
    TelnetFilter filter;
    std::string keys, replies;
    // Where char is signed, 255 would be -1; the cast passes the byte's value from 0 to 255.
    for (char c : t.Received) filter.Receive(static_cast<uint8_t>(c), keys, replies);
    EXPECT_EQ(keys, t.Keys) << t.Title << ", byte by byte";
    EXPECT_EQ(replies, t.Replies) << t.Title << ", byte by byte";
  }
}

// After the door's own offer of echo and go-ahead suppression: the
// client's agreement or refusal is taken as the answer, never answered.
TEST(TelnetFilterTest, TheDoorsOfferAndTheClientsAnswers) {
  const Transcript table[] = {
      {"agreed: nothing more", "\xff\xfd\x01\xff\xfd\x03" "k", "k", ""},
      {"agreed twice: still nothing", "\xff\xfd\x01\xff\xfd\x01\xff\xfd\x03\xff\xfd\x03", "", ""},
      {"refused: taken note of", "\xff\xfe\x01\xff\xfe\x03", "", ""},
      {"refused, then asked for: agreed", "\xff\xfe\x01\xff\xfd\x01", "", "\xff\xfb\x01"},
      {"agreed, then refused: confirmed", "\xff\xfd\x01\xff\xfe\x01", "", "\xff\xfc\x01"},
  };
  for (const Transcript& t : table) {
    TelnetFilter filter;
    std::string offer;
    filter.Offer(offer);
    EXPECT_EQ(offer, "\xff\xfb\x01\xff\xfb\x03") << t.Title;
    auto [keys, replies] = Filter(filter, t.Received);
    EXPECT_EQ(keys, t.Keys) << t.Title;
    EXPECT_EQ(replies, t.Replies) << t.Title;
  }
}

// A client that answers each refusal with the same request again (DONT x
// with WILL x, WONT x with DO x), played against the filter until one side
// has nothing more to say: each option it asks for costs the door one answer.
TEST(TelnetFilterTest, AClientAskingAgainAfterEachRefusalIsAnsweredOnce) {
  TelnetFilter filter;
  std::string keys, replies;
  filter.Receive("\xff\xfd\x18\xff\xfb\x1f\xff\xfd\x27k"s, keys, replies);
  std::string answered = replies;
  for (int round = 0; round < 1000 && !replies.empty(); ++round) {
    std::string again;
    for (size_t at = 0; at + 2 < replies.size(); at += 3)
      again += {'\xff', replies[at + 1] == '\xfe' ? '\xfb' : '\xfd', replies[at + 2]};
    replies.clear();
    filter.Receive(again, keys, replies);
    answered += replies;
  }
  EXPECT_EQ(answered, "\xff\xfc\x18\xff\xfe\x1f\xff\xfc\x27");
  EXPECT_EQ(keys, "k");
  // A timing mark asked again is still answered: its client waits for it.
  replies.clear();
  filter.Receive("\xff\xfd\x06\xff\xfd\x06", keys, replies);
  EXPECT_EQ(replies, "\xff\xfc\x06\xff\xfc\x06");
}

TEST(TelnetFilterTest, ANeverEndingSubnegotiationSwallowsOnlyItself) {
  TelnetFilter filter;
  std::string keys, replies;
  filter.Receive("\xff\xfa\x18", keys, replies);
  const std::string flood(1 << 20, 'A');
  // Eight rounds of 1 MiB without an IAC: nothing in them can end the subnegotiation, so no key
  // may come out.
  for (int i = 0; i < 8; ++i) filter.Receive(flood, keys, replies);
  EXPECT_EQ(keys, "");
  EXPECT_EQ(replies, "");
  // The end is still recognised after the flood, and the text right behind it counts as keys
  // again.
  filter.Receive("\xff\xf0ok", keys, replies);
  EXPECT_EQ(keys, "ok");
}

TEST(TelnetFilterTest, EveryByte255SentIsDoubled) {
  const std::pair<std::string, std::string> table[] = {
      {"", ""},
      {"plain \x1b[1;33m text", "plain \x1b[1;33m text"},
      {"\xff", "\xff\xff"},
      {"a\xff" "b\xff\xff", "a\xff\xff" "b\xff\xff\xff\xff"},
      {"\xfe\xfd\xfb", "\xfe\xfd\xfb"},
  };
  for (const auto& [door, line] : table) {
    // The text already there shows that Escape appends to its output and does not replace it.
    std::string sent = "x";
    TelnetFilter::Escape(door, sent);
    EXPECT_EQ(sent, "x" + line) << testing::PrintToString(door);
  }
}

// What the door sends, read back by a filter as the other end would: the
// door's bytes come out unchanged, whatever they are.
TEST(TelnetFilterTest, EscapedBytesReadBackAsSent) {
  // In this order CR is followed by 14, not by LF or NUL, so the reader has no line end to fold
  // and all 256 bytes can come back.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string line;
  TelnetFilter::Escape(all, line);
  TelnetFilter reader;
  auto [keys, replies] = Filter(reader, line);
  EXPECT_EQ(keys, all);
  EXPECT_EQ(replies, "");
}
