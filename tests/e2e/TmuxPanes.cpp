/*
 * Drives a tmux server private to each object by running the tmux command once per operation and
 * reading what it prints. The class's calls all pass through Run, which picks the server, and
 * Output, which forks, executes and collects standard output. No pane state is kept between calls,
 * so waiting means capturing the screen again until it fits. A program's exit status is likewise
 * read off the screen, where the shell that Start launches prints it.
 */
#include "TmuxPanes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "FileText.h"

using namespace std::chrono;

namespace {

// Inside single quotes the shell expands nothing, so only a quote itself needs care: it's becomes
// 'it'\''s'.
std::string Quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Output(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // The parent's copy of the write end has to go first, or the read would never see end of file.
  // Reading comes before waitpid because a child blocked on a full pipe could not exit.
  close(out[1]);
  std::string text = testkit::ReadToEnd(out[0]);
  close(out[0]);
  int status;
  waitpid(child, &status, 0);
  return text;
}

}  // namespace

bool TmuxInstalled() { return system("tmux -V >/dev/null 2>&1") == 0; }

std::string AdminBinary() { return PAWNSHOP_ADMIN_BIN; }

TmuxPanes::TmuxPanes() {
  // The process id separates test processes and the count separates objects within one, so the
  // destructor's kill-server ends no other object's panes.
  static std::atomic<int> count{0};
  socket_ = "pawnshop-test-" + std::to_string(getpid()) + "-" + std::to_string(count++);
}

TmuxPanes::~TmuxPanes() { Run({"kill-server"}); }

std::string TmuxPanes::Run(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"tmux", "-L", socket_, "-f", "/dev/null"};
  all.insert(all.end(), args.begin(), args.end());
  return Output(all);
}

void TmuxPanes::Start(const std::string& name, const std::vector<std::string>& words, int columns, int lines) {
  // The shell stays, so the program's last lines and its status stay readable.
  std::string command;
  for (const std::string& w : words) command += Quoted(w) + " ";
  Run({"new-session", "-d", "-s", name, "-x", std::to_string(columns), "-y", std::to_string(lines),
       "sh", "-c", command + "; echo \"[exit $?]\"; exec sleep 100000"});
}

void TmuxPanes::Keys(const std::string& name, const std::string& keys) { Run({"send-keys", "-t", name, keys}); }

std::vector<std::string> TmuxPanes::Lines(const std::string& name, bool withAttributes) {
  std::vector<std::string> args = {"capture-pane", "-p", "-t", name};
  if (withAttributes) args.push_back("-e");
  std::istringstream in(Run(args));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string TmuxPanes::Text(const std::string& name) { return Run({"capture-pane", "-p", "-t", name}); }

bool TmuxPanes::WaitFor(const std::string& name, const std::function<bool(const std::string&)>& test,
                        milliseconds timeout) {
  auto end = steady_clock::now() + timeout;
  for (;;) {
    if (test(Text(name))) return true;
    if (steady_clock::now() > end) return false;
    std::this_thread::sleep_for(milliseconds(50));
  }
}

bool TmuxPanes::WaitForText(const std::string& name, const std::string& text, milliseconds timeout) {
  return WaitFor(name, [&](const std::string& shown) { return shown.find(text) != std::string::npos; }, timeout);
}

// Gives 0 once the program has ended, since the sleep that replaced the shell has no children to
// list.
int TmuxPanes::Pid(const std::string& name) {
  // The pane runs a shell; the program is its child.
  std::string shell = std::to_string(std::atoi(Run({"display-message", "-p", "-t", name, "#{pane_pid}"}).c_str()));
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  int pid = 0;
  children >> pid;
  return pid;
}

std::optional<int> TmuxPanes::ExitStatus(const std::string& name) {
  std::string text = Text(name);
  size_t at = text.rfind("[exit ");
  if (at == std::string::npos) return std::nullopt;
  // Skips the six characters of "[exit ", and atoi stops at the bracket: "[exit 3]" gives 3.
  return std::atoi(text.c_str() + at + 6);
}

std::optional<int> TmuxPanes::WaitExit(const std::string& name, milliseconds timeout) {
  auto end = steady_clock::now() + timeout;
  for (;;) {
    // Tests whether a status is present, not its value, so an exit status of 0 also ends the wait.
    if (auto status = ExitStatus(name)) return status;
    if (steady_clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(50));
  }
}
