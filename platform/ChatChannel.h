#pragma once
// A sysop's chat with the caller, as the door sees it: whether a watcher
// holds a chat on the node, and what that watcher types. The watchers'
// side is the console socket's (ConsoleShare).
#include <string>
#include <string_view>

class ChatChannel {
 public:
  virtual ~ChatChannel() = default;
  // A watcher asked for a chat and has not ended it (nor gone).
  virtual bool ChatWanted() const = 0;
  // One key the chatting watcher typed, in the local keyboard's form: a
  // byte, or byte 0 and a scan code.
  virtual bool TakeChatKey(std::string& key) = 0;
  // The door ended the chat itself; the watchers are told.
  virtual void EndChat() = 0;
  // The door cannot chat on this visit: the watcher is told why.
  virtual void RefuseChat(std::string_view why) = 0;
};
