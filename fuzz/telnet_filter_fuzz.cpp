// What a caller's telnet client can send, in reads of any size. The keys
// never depend on how the bytes were cut into reads; sent back as a telnet
// sender would (255 doubled, CR as CR NUL) they read back as themselves;
// answers are whole negotiations; and two filters answering each other fall
// silent (no refusal answers a refusal, and no option turns for ever).
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/TelnetFilter.h"

namespace {

// Each filter changes an option at most ChangesPerOption times, and a
// refusal is never answered.
constexpr int kRoundsToSilence = 2 * TelnetFilter::ChangesPerOption + 2;

void RequireWholeNegotiations(const std::string& replies) {
  Require(replies.size() % 3 == 0, "answers are three bytes each");
  for (size_t i = 0; i < replies.size(); i += 3) {
    auto verb = static_cast<uint8_t>(replies[i + 1]);
    Require(static_cast<uint8_t>(replies[i]) == TelnetFilter::Iac, "an answer starts with IAC");
    Require(verb >= TelnetFilter::Will && verb <= TelnetFilter::Dont, "an answer is WILL, WONT, DO or DONT");
  }
}

// The door's filter and one at the caller's end, answering each other. (The
// door's may still be inside a sequence the input left open, so only the
// caller's end can be held to seeing no keys.)
void RequireSilenceBetweenTwo(TelnetFilter& door, std::string replies) {
  TelnetFilter caller;
  TelnetFilter* next = &caller;
  for (int round = 0; round < kRoundsToSilence && !replies.empty(); ++round) {
    std::string keys, answers;
    next->Receive(replies, keys, answers);
    Require(next == &door || keys.empty(), "answers carry no keys");
    replies = answers;
    next = next == &caller ? &door : &caller;
  }
  Require(replies.empty(), "two filters fall silent");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t chunk = data[0] % 64 + 1;
  std::string_view received(reinterpret_cast<const char*>(data + 1), size - 1);

  TelnetFilter whole, pieces;
  std::string keys, replies, pieceKeys, pieceReplies;
  whole.Receive(received, keys, replies);
  for (size_t at = 0; at < received.size(); at += chunk)
    pieces.Receive(received.substr(at, chunk), pieceKeys, pieceReplies);
  Require(keys == pieceKeys && replies == pieceReplies, "reads of any size give the same keys and answers");

  Require(keys.size() <= received.size(), "no key is made up");
  RequireWholeNegotiations(replies);

  std::string line;
  TelnetFilter::Escape(keys, line);
  for (size_t at = line.find('\r'); at != std::string::npos; at = line.find('\r', at + 2))
    line.insert(at + 1, 1, '\0');  // a sender's CR is CR NUL
  TelnetFilter reader;
  std::string readBack, readReplies;
  reader.Receive(line, readBack, readReplies);
  Require(readBack == keys && readReplies.empty(), "escaped keys read back as themselves");

  RequireSilenceBetweenTwo(whole, replies);
  return 0;
}
