#pragma once
// Telnet on the caller's TCP connection, as some BBSes hand it over: the
// commands, option negotiations and subnegotiations are taken out of what
// the caller sends, requests are answered, and each 255 the door sends is
// doubled. A byte at a time, so a sequence split over reads is one sequence.
// Nothing of a subnegotiation is kept: however long one runs, memory stays
// what this object is; a request gets at most one answer of its own size.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

class TelnetFilter {
 public:
  static constexpr uint8_t Iac = 255, Dont = 254, Do = 253, Wont = 252, Will = 251;
  static constexpr uint8_t Sb = 250, Se = 240;
  static constexpr uint8_t Binary = 0, Echo = 1, SuppressGoAhead = 3, TimingMark = 6;
  // A session turns each option on or off once or twice; more is a client
  // (or a pair of programs) going round in circles.
  static constexpr uint8_t ChangesPerOption = 8;

  // One byte from the caller: its data bytes go to `data`, answers to
  // requests go to `replies` (already in line form, not to be escaped).
  void Receive(uint8_t byte, std::string& data, std::string& replies);
  void Receive(std::string_view bytes, std::string& data, std::string& replies);

  // What the door asks for first: to echo and to send no go-aheads, which
  // puts a client that starts in line mode into character mode. A client
  // already so does not answer (nothing changes for it).
  void Offer(std::string& line);

  // The door's bytes for the line: every 255 doubled.
  static void Escape(std::string_view bytes, std::string& line);

 private:
  enum class State { Data, Command, Option, Subnegotiation, SubnegotiationCommand };

  void Command(uint8_t byte);
  void Answer(uint8_t verb, uint8_t option, std::string& replies);
  void Refuse(uint8_t verb, uint8_t option, std::bitset<256>& refused, std::string& replies);
  static void Reply(uint8_t verb, uint8_t option, std::string& replies);

  State state_ = State::Data;
  uint8_t verb_ = 0;           // WILL, WONT, DO or DONT waiting for its option
  bool afterCr_ = false;       // a NUL or LF right after CR is part of the Enter
  std::bitset<256> ours_;      // options we have agreed to do
  std::bitset<256> theirs_;    // options we have let the caller do
  std::bitset<256> offered_;   // ours, offered and not yet answered
  std::bitset<256> refusedOurs_;    // a request for us refused, the client not since asked us off
  std::bitset<256> refusedTheirs_;  // an offer of theirs refused, the client not since withdrawn it
  std::array<uint8_t, 256> changes_{};  // changes agreed, per option
};
