#pragma once
// Whether the caller's line speaks telnet. A host may hand over a TCP
// connection it has already negotiated, or a bridge that speaks none (a
// WebSocket bridge): the sysop says so, since the socket's type cannot.
#include <string>

enum class TelnetChoice { Auto, On, Off };

// auto: telnet on a TCP connection, none on a Unix socket, a pipe or a pty.
inline constexpr char TelnetVariable[] = "PAWNSHOP_TELNET";

struct TelnetSetting {
  TelnetChoice Choice = TelnetChoice::Auto;
  std::string Problem{};  // a value that is none of the three, for the door's log
};

// Letter case aside; unset or empty is auto, and so is any other value, with a problem.
TelnetSetting ReadTelnetSetting(const char* value);
