#pragma once
// The framed chat area drawn over the caller's screen while the sysop
// chats with the caller: the lines said so far, and the line each side is
// typing. It draws only with positioned ANSI output inside its frame, so
// what it covers can be drawn again from the local screen's copy.
#include <array>
#include <deque>
#include <string>
#include <string_view>

#include "term/ColorOutput.h"

enum class ChatSide { SysOp, Caller };

class ChatScreen {
 public:
  static constexpr size_t MaxLine = 66;
  static constexpr int TopRow = 3, BottomRow = 19;
  static constexpr int LinesShown = 12;

  explicit ChatScreen(ColorOutput& output) : output_(output) {}

  // The empty frame, the cursor on the caller's line.
  void Open();
  // One key of one side, as its keyboard gives it: a character from the
  // blank to "~" is typed, Backspace (BS or DEL) takes one back, Enter says
  // the line. Every other key (a control byte, an extended key, a byte of
  // another character set) is dropped, so neither side can send the other
  // a sequence.
  void Key(ChatSide side, std::string_view key);

  // What was said, oldest first, as shown ("SysOp: ...", "You: ...").
  const std::deque<std::string>& Said() const { return said_; }

 private:
  void DrawFrame();
  void DrawSaid();
  void DrawTyping(ChatSide side);
  void DrawRow(int row, std::string_view inside, uint8_t attribute);
  void PlaceCaretOnCallersLine();
  std::string& Typing(ChatSide side) { return typing_[side == ChatSide::SysOp ? 0 : 1]; }

  ColorOutput& output_;
  std::deque<std::string> said_;
  std::array<std::string, 2> typing_;
};
