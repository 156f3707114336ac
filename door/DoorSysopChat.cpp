// The sysop's chat with the caller, opened from a watcher: held inside the
// key wait that met it, the caller's time paused, and the caller's screen
// drawn again from the local screen's copy when it ends.
#include "door/Door.h"
#include "term/ChatScreen.h"
#include "term/ScreenCopy.h"

namespace {

// A chat wakes for every key; this only bounds one sleep.
constexpr int kChatSleepMs = 60000;
constexpr std::string_view kEscape = "\x1b";
constexpr std::string_view kNoAnsi = "the caller's terminal takes no ANSI: no chat can be drawn on it";

}  // namespace

Visit Door::ChatWithSysop(ChatChannel& chat) {
  // Without cursor moves the caller's screen could not be drawn again.
  if (term_.AnsiMode != 1) {
    chat.RefuseChat(kNoAnsi);
    return Visit::Stay;
  }
  const ScreenCopy before = CopyScreen(host_.Video(), term_.Screen);
  state_.Time.Pause(ReadClocks());
  ChatScreen screen(term_.Output);
  screen.Open();
  const Visit flow = HoldChat(chat, screen);
  state_.Time.Resume(ReadClocks());
  if (flow == Visit::Ended) return Visit::Ended;
  term_.Output.WritePiece(RedrawBytes(before, host_.Video(), StatusRow - 1));
  return Visit::Stay;
}

// Until the watcher ends the chat (or goes), the sysop's keys end the
// visit, or the line is lost.
Visit Door::HoldChat(ChatChannel& chat, ChatScreen& screen) {
  for (;;) {
    if (CheckTermination() == Visit::Ended) return Visit::Ended;
    statusLine_.ShowChat(state_.Time.Left());
    std::string key;
    while (chat.TakeChatKey(key)) {
      if (key == kEscape) {
        chat.EndChat();
        return Visit::Stay;
      }
      // The chatting watcher's F1 to F4 are the sysop's keys still.
      if (SysopKey(key) == Visit::Ended) {
        chat.EndChat();
        return Visit::Ended;
      }
      screen.Key(ChatSide::SysOp, key);
    }
    if (!chat.ChatWanted()) return Visit::Stay;
    if (LocalKeysDuringChat(screen) == Visit::Ended) {
      chat.EndChat();
      return Visit::Ended;
    }
    while (term_.Input.TakeCallerKey(key)) screen.Key(ChatSide::Caller, key);
    if (!LineFoundLost()) host_.WaitForInput(kChatSleepMs);
  }
}

// The local keyboard and the other watchers: F1 to F4 act as ever; any
// other key is the caller's in local mode (the keyboard is the caller's
// there), else no one's.
Visit Door::LocalKeysDuringChat(ChatScreen& screen) {
  std::string key;
  while (host_.GetConsole().ReadKey(key)) {
    if (SysopKey(key) == Visit::Ended) return Visit::Ended;
    if (state_.Run.LocalMode) screen.Key(ChatSide::Caller, key);
  }
  return Visit::Stay;
}

// A function key acts (and is no text); any other key is left to the chat.
Visit Door::SysopKey(const std::string& key) {
  std::optional<KeyPress> pressed = KeyOfInput(key);
  if (!pressed || !pressed->Is(KeyPress::Kind::Function)) return Visit::Stay;
  return FunctionKey(pressed->Number());
}
