#include "platform/TelnetFilter.h"

namespace {

constexpr uint8_t kCr = 13, kLf = 10, kNul = 0;

// What the door does anyway: it echoes what it wants shown, never sends a
// go-ahead, and sends 8-bit text. Refusing these would make a client echo
// keys itself or fall back to sending whole lines.
bool WeDo(uint8_t option) {
  return option == TelnetFilter::Binary || option == TelnetFilter::Echo ||
         option == TelnetFilter::SuppressGoAhead;
}

// The only thing the door lets the caller's side do: not send go-aheads.
bool TheyMay(uint8_t option) { return option == TelnetFilter::SuppressGoAhead; }

}  // namespace

void TelnetFilter::Receive(std::string_view bytes, std::string& data, std::string& replies) {
  for (char c : bytes) Receive(static_cast<uint8_t>(c), data, replies);
}

void TelnetFilter::Receive(uint8_t byte, std::string& data, std::string& replies) {
  switch (state_) {
    case State::Data:
      if (byte == Iac) {
        state_ = State::Command;
      } else if (afterCr_ && (byte == kNul || byte == kLf)) {
        afterCr_ = false;  // CR NUL and CR LF are one Enter
      } else {
        data += static_cast<char>(byte);
        afterCr_ = byte == kCr;
      }
      return;
    case State::Command:
      if (byte == Iac) {
        data += static_cast<char>(byte);
        afterCr_ = false;
        state_ = State::Data;
        return;
      }
      Command(byte);
      return;
    case State::Option:
      Answer(verb_, byte, replies);
      state_ = State::Data;
      return;
    case State::Subnegotiation:
      if (byte == Iac) state_ = State::SubnegotiationCommand;
      return;
    case State::SubnegotiationCommand:
      // Only IAC SE ends it: a client that forgets to double a 255 in its
      // data (a window 255 columns wide) must not have the rest read as keys.
      state_ = byte == Se ? State::Data : State::Subnegotiation;
      return;
  }
}

// The byte after IAC. Commands other than negotiations (NOP, AYT, BRK, GA,
// a stray SE...) are dropped: the door has no use for them.
void TelnetFilter::Command(uint8_t byte) {
  if (byte >= Will && byte <= Dont) {
    verb_ = byte;
    state_ = State::Option;
  } else if (byte == Sb) {
    state_ = State::Subnegotiation;
  } else {
    state_ = State::Data;
  }
}

// Answers only what changes an option's state, so that a refusal is never
// answered with a refusal. Two sides that each take an answer for a request
// could still toggle an option for ever: past a few changes the option is
// left as it stands and its requests go unanswered.
void TelnetFilter::Answer(uint8_t verb, uint8_t option, std::string& replies) {
  if (!WeDo(option) && (verb == Do || verb == Dont)) return Refuse(verb, option, refusedOurs_, replies);
  if (!TheyMay(option) && (verb == Will || verb == Wont)) return Refuse(verb, option, refusedTheirs_, replies);
  if (changes_[option] == ChangesPerOption) return;
  uint8_t reply = 0;
  switch (verb) {
    case Do:
      offered_.reset(option);  // the answer to our offer, or a request
      if (!ours_[option]) ours_.set(option), reply = Will;
      break;
    case Dont:
      // A refused offer is only taken note of: the client has said its word.
      if (offered_[option]) offered_.reset(option), ours_.reset(option);
      else if (ours_[option]) ours_.reset(option), reply = Wont;
      break;
    case Will:
      if (!theirs_[option]) theirs_.set(option), reply = Do;
      break;
    case Wont:
      if (theirs_[option]) theirs_.reset(option), reply = Dont;
      break;
  }
  if (reply == 0) return;
  ++changes_[option];
  Reply(reply, option, replies);
}

// An option the door never agrees to stays off: a request for it is refused
// once, and again only after the client has said it off in between, so a
// client that asks again for each refusal gets no more answers. A refusal
// of what is off is not answered. TIMING-MARK is refused every time: each
// Ctrl-C of a telnet client asks for it and shows nothing until the answer.
void TelnetFilter::Refuse(uint8_t verb, uint8_t option, std::bitset<256>& refused, std::string& replies) {
  if (verb == Dont || verb == Wont) {
    refused.reset(option);
    return;
  }
  if (refused[option] && option != TimingMark) return;
  refused.set(option);
  Reply(verb == Do ? Wont : Dont, option, replies);
}

void TelnetFilter::Reply(uint8_t verb, uint8_t option, std::string& replies) {
  replies += static_cast<char>(Iac);
  replies += static_cast<char>(verb);
  replies += static_cast<char>(option);
}

void TelnetFilter::Offer(std::string& line) {
  for (uint8_t option : {Echo, SuppressGoAhead}) {
    ours_.set(option);
    offered_.set(option);
    line += static_cast<char>(Iac);
    line += static_cast<char>(Will);
    line += static_cast<char>(option);
  }
}

void TelnetFilter::Escape(std::string_view bytes, std::string& line) {
  const char iac = static_cast<char>(Iac);
  size_t from = 0;
  for (size_t at; (at = bytes.find(iac, from)) != std::string_view::npos; from = at + 1) {
    line.append(bytes.substr(from, at + 1 - from));
    line += iac;
  }
  line.append(bytes.substr(from));
}
