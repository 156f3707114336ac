#pragma once
// The system log, for what the door's own error log could not take: one
// datagram to syslog's socket (/dev/log, or the path in PAWNSHOP_SYSLOG_SOCKET),
// tagged "pawnshop" with the process id and the node, so the sysop finds
// it in the journal. Never waits, never fails the caller's visit. Where
// there is none, standard error.
#include <string>
#include <string_view>

inline constexpr char SystemLogSocketVariable[] = "PAWNSHOP_SYSLOG_SOCKET";

// "<11>Jan  1 18:50:00 pawnshop[1234]: node 1: message": user facility,
// error severity; control characters become '?', and the text is cut to a
// length any syslog takes.
std::string SystemLogDatagram(std::string_view message, int node, long pid, long unixTime);
// False when there is no system log to take it.
bool WriteSystemLog(std::string_view message, int node);
// "pawnshop[1234]: node 1: message" with control characters as '?', as the
// datagram carries it and standard error shows it.
std::string SystemLogText(std::string_view message, int node, long pid);
// The last place that takes a line: standard error, one line. Never when
// standard error is the caller's line (lineIn or lineOut's file, as xinetd
// hands a socket on 0, 1 and 2): the caller is no reader of the sysop's log.
bool WriteStandardErrorLog(std::string_view message, int node, int lineIn, int lineOut);
