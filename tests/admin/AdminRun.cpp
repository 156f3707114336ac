/*
 * Starts the built programs for the tests and gives back their exit code and output, and arranges
 * the demo files they work on. RunProgram sends output to files and only waits; RunDoorOnTerminal
 * has to keep reading a pty while it waits. Both kill the child at a deadline. The DemoFolder
 * methods read and write files whole, the line editors being built on Lines and WriteLines, so
 * each edit is a complete rewrite of the file.
 */
#include "AdminRun.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "PtySpawn.h"
#include "platform/LinuxClock.h"
#include "shop/VisitRegister.h"

extern char** environ;

AdminResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workingDirectory, int seconds) {
  // Files take the output rather than pipes: nothing reads while the program runs, and a full pipe
  // would block it until the deadline.
  TempDir capture;
  std::string outPath = capture / "out", errPath = capture / "err";
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of words, which must not change or grow before the spawn.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);

  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // With WNOHANG, waitpid gives 0 while the child still runs. After the kill a blocking waitpid
  // reaps it, so status is set on both ways out.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  AdminResult result;
  // A signal's number is added to 128, as shells do: SIGKILL is 9, so a program killed at the
  // deadline gives 137.
  result.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.Out = capture.Read("out");
  result.Err = capture.Read("err");
  return result;
}

AdminResult RunAdmin(const std::vector<std::string>& args, const std::string& workingDirectory) {
  return RunProgram(PAWNSHOP_ADMIN_BIN, args, workingDirectory);
}

AdminResult RunDoorOnTerminal(const std::vector<std::string>& args, const std::string& workingDirectory,
                              int seconds) {
  int master = -1;
  pid_t pid = ForkOnPty(master, [&] { ExecProgram(PAWNSHOP_DOOR_BIN, args, workingDirectory); });
  AdminResult result;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // Read all it draws, so that it never waits on a full terminal.
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    // Waits at most 50 ms, so that the child's exit and the deadline are looked at even while it
    // draws nothing. A read that fails, as on a pty whose other side is closed, adds nothing and
    // leaves the decision to waitpid.
    if (poll(&fd, 1, 50) > 0) {
      char buffer[4096];
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) result.Out.append(buffer, static_cast<size_t>(n));
    }
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
  }
  close(master);
  result.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

DemoFolder::DemoFolder() {
  // Run works in Root, so the relative "demo" becomes Root/demo, where the path members already
  // point. They are initialised before this body runs, which Run relies on.
  AdminResult r = Run({"demo", "demo"});
  if (r.Exit != 0) throw std::runtime_error("demo failed: " + r.Err);
}

// A file that is missing or cannot be opened reads as empty, with no error.
std::string DemoFolder::Read(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void DemoFolder::Write(const std::string& path, const std::string& bytes) const {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> DemoFolder::Lines(const std::string& path) const {
  std::string all = Read(path);
  std::vector<std::string> lines;
  // "a\r\nb" gives "a" (end 1, next at 3), then "b" (end 4, next at 6, past the size). "a\r\n"
  // stops at 3 and gives no empty last line.
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find("\r\n", at);
    if (end == std::string::npos) end = all.size();
    lines.push_back(all.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

void DemoFolder::WriteLines(const std::string& path, const std::vector<std::string>& lines) const {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  Write(path, text);
}

void DemoFolder::SetLine(const std::string& path, size_t n, const std::string& text) const {
  std::vector<std::string> lines = Lines(path);
  // Lines count from 1. A line the file does not have, or n = 0, makes at() throw rather than
  // change anything.
  lines.at(n - 1) = text;
  WriteLines(path, lines);
}

void DemoFolder::KeepLines(const std::string& path, size_t count) const {
  std::vector<std::string> lines = Lines(path);
  lines.resize(count);
  WriteLines(path, lines);
}

void DemoFolder::AddVisit(const std::string& callerName, const std::string& stamp) const {
  VisitLookup found = FindOrAddVisitor(DoorDir, callerName, stamp);
  // The visit goes into the record the lookup gave for this caller, with the same stamp.
  WriteVisitRecord(DoorDir, found.RecordNumber, callerName, stamp);
}

std::string Today() {
  LinuxClock clock;
  return TodayStamp(clock.Now());
}

PlayerRecord DemoFolder::Player(int recordNumber) const {
  std::string all = Read(PlayerFile);
  // Records count from 1 and lie end to end: record 1 starts at byte 0, record 2 at
  // PlayerRecord::Size. An offset past the end of the file makes substr throw.
  return DecodePlayerRecord(all.substr((recordNumber - 1) * PlayerRecord::Size, PlayerRecord::Size));
}

std::vector<std::pair<std::string, std::string>> DemoFolder::Snapshot() const {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Root)) {
    std::string path = entry.path().string();
    files.emplace_back(path, entry.is_regular_file() ? Read(path) : "(folder)");
  }
  // Directory iteration has no fixed order, so two snapshots compare equal only once sorted by
  // path. Folders are listed too, so a new empty one shows as a difference.
  std::sort(files.begin(), files.end());
  return files;
}
