#pragma once
// A tmux server of the test's own, for programs that draw with curses on a
// terminal of a given size: start them in panes, type keys, read the panes.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

bool TmuxInstalled();

class TmuxPanes {
 public:
  TmuxPanes();
  ~TmuxPanes();  // ends the server and every program still in it
  TmuxPanes(const TmuxPanes&) = delete;
  TmuxPanes& operator=(const TmuxPanes&) = delete;

  // Runs the words as a program in a new pane of columns x lines; the pane
  // stays when it ends, for its last lines and its exit status (which it
  // shows as "[exit N]").
  void Start(const std::string& name, const std::vector<std::string>& words, int columns, int lines);
  // tmux key names ("F1", "Space", "C-]") or text.
  void Keys(const std::string& name, const std::string& keys);
  // The pane's lines as text, or with colour and attribute codes too.
  std::vector<std::string> Lines(const std::string& name, bool withAttributes = false);
  std::string Text(const std::string& name);
  // Waits until the pane's text satisfies the test; false on time-out.
  bool WaitFor(const std::string& name, const std::function<bool(const std::string&)>& test,
               std::chrono::milliseconds timeout = std::chrono::seconds(15));
  bool WaitForText(const std::string& name, const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(15));
  int Pid(const std::string& name);
  // The program's exit status once it has ended.
  std::optional<int> ExitStatus(const std::string& name);
  std::optional<int> WaitExit(const std::string& name, std::chrono::milliseconds timeout = std::chrono::seconds(15));

 private:
  std::string Run(const std::vector<std::string>& args);
  std::string socket_;
};

// The built pawnshop-admin (the test build names it).
std::string AdminBinary();
