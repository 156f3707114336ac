#pragma once
// A syslog socket of the test's own: the door is pointed at it through
// PAWNSHOP_SYSLOG_SOCKET (set for the programs the test starts), so what it
// sends the system log is caught without root and without the real journal.
#include <string>
#include <vector>

class SyslogListener {
 public:
  // The socket lies in `folder`; any user may send to it.
  explicit SyslogListener(const std::string& folder);
  ~SyslogListener();
  SyslogListener(const SyslogListener&) = delete;
  SyslogListener& operator=(const SyslogListener&) = delete;

  // Every datagram received so far, oldest first.
  std::vector<std::string> Received();

 private:
  int fd_ = -1;
  std::string path_;
  std::vector<std::string> received_;
};
