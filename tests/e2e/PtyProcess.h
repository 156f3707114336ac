#pragma once
// Runs a program with its standard input and output on a pseudo-terminal,
// as a Linux BBS hands a door the caller's line, and plays the caller.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class PtyProcess {
 public:
  // `prepare`, when given, runs in the child just before the program starts
  // (a file-size limit, another user).
  PtyProcess(const std::string& program, const std::vector<std::string>& args,
             const std::string& workingDirectory, const std::function<void()>& prepare = {});
  // A program already started (ForkOnLine) on a line whose far end is
  // `lineEnd`: a socket, or the master of a pty made for it. Takes it over.
  PtyProcess(pid_t pid, int lineEnd);
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  void Send(const std::string& bytes);
  // The same, for more than the line holds at once: what the program writes
  // meanwhile (an echo) is read as it comes, so neither side waits on the other.
  void SendReading(const std::string& bytes);
  // Reads until `needle` has been received after the mark, or the timeout
  // passes. When found, the mark moves past it.
  bool WaitFor(const std::string& needle, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Reads whatever arrives during the given time.
  void ReadFor(std::chrono::milliseconds duration);
  // Answers the terminal probe (ESC [6n) the way an ANSI terminal does.
  bool AnswerAnsiProbe(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Forget what was received so far for the next WaitFor.
  void Mark() { mark_ = received_.size(); }

  // Bytes the program has written that we have not read yet.
  size_t Unread() const;

  // Hang up: close our side of the line.
  void HangUp();
  void Signal(int sig);
  // Waits for the process to end; its exit code, or nullopt on time-out
  // (the process is then killed) or death by a signal.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  bool Exited() const { return exited_; }
  int ExitSignal() const { return signal_; }

  pid_t Pid() const { return pid_; }
  // Our end of the line (to set the terminal's size, say).
  int MasterFd() const { return master_; }
  const std::string& Received() const { return received_; }
  std::string ReceivedSinceMark() const { return received_.substr(mark_); }

 private:
  bool ReadSome(int timeoutMs);
  pid_t pid_ = -1;
  int master_ = -1;
  std::string received_;
  size_t mark_ = 0;
  bool exited_ = false;
  int status_ = 0;
  int signal_ = 0;
};

// Where the built door is (set by the test build).
std::string PawnshopBinary();
