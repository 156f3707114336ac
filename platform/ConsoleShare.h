#pragma once
// The node's console offered on a Unix socket in the door's folder, so the
// sysop can watch from any terminal (pawnshop-admin watch) and see who is in
// (pawnshop-admin nodes). The protocol is in ConsoleShareProtocol.h.
//
// The door never waits for a client: sockets are non-blocking, every watcher
// has a bounded queue of unsent output, and one that falls behind or
// misbehaves is dropped. Only the door's own user and root are served.
// With nobody connected the share costs nothing: its listening socket sits
// in the door's poll set and never wakes it.
#include <poll.h>
#include <sys/types.h>

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/ChatChannel.h"
#include "platform/ConsoleShareProtocol.h"
#include "platform/VideoMemory.h"

// One watcher at a time may chat with the caller: its keys are then the
// chat's, not the local keyboard's; the others are told, and see the chat
// on the node's screen.
class ConsoleShare : public ChatChannel {
 public:
  static constexpr int MaxClients = 8;
  static constexpr int MaxPollFds = 1 + MaxClients;
  static constexpr size_t MaxUnsent = 64 * 1024;
  static constexpr size_t MaxBytesPerSecond = 4096;
  static constexpr int RequestWaitMs = 2000;
  static constexpr size_t MaxQueuedKeys = 16;
  static constexpr size_t MaxChatKeys = 256;

  explicit ConsoleShare(const VideoMemory& video);
  ~ConsoleShare();
  ConsoleShare(const ConsoleShare&) = delete;
  ConsoleShare& operator=(const ConsoleShare&) = delete;

  // Offers the console at folder/pawnshop-node<node>.sock; false when the
  // socket cannot be made (the door runs on without it), and Problem() says why.
  bool Open(const std::string& folder, int node);
  const std::string& Problem() const { return problem_; }
  bool IsOpen() const { return listenFd_ >= 0; }
  std::string SocketPath() const;

  // What a status request answers.
  void Describe(std::string_view caller, int minutesLeft);

  // After each redraw of the video memory: the rows that changed, and the
  // cursor, to every watcher.
  void Publish();

  // The descriptors to poll (the listening socket, the clients); returns how
  // many were filled in.
  int PollFds(pollfd* fds, int room) const;
  // After the poll: accepts, reads requests and keys, sends what waits, and
  // drops clients that broke the rules. Safe with revents all 0.
  void Service(const pollfd* fds, int count);

  // Until the next client that asked nothing is to be let go, for the
  // poll's time-out; -1 when none waits.
  int MsToNextDeadline() const;

  // Keys the watchers typed, for the local keyboard.
  bool HasKey() const { return !keys_.empty(); }
  bool TakeKey(std::string& key);

  // Tells the watchers the node has ended, closes every socket and removes
  // the socket file. Safe to call more than once.
  void Close();

  // ChatChannel
  bool ChatWanted() const override { return chatter_ != nullptr; }
  bool TakeChatKey(std::string& key) override;
  void EndChat() override;
  void RefuseChat(std::string_view why) override;
  bool HasChatKey() const { return !chatKeys_.empty(); }

  int Watchers() const;
  int Clients() const { return static_cast<int>(clients_.size()); }

 private:
  struct Client;
  bool Unoffered(const std::string& path, int error);
  void Accept();
  void Read(Client& client);
  void Handle(Client& client, const ShareRequest& request);
  void AskForChat(Client& client);
  void Word(Client& client, std::string_view text);
  void WordToWatchers(std::string_view text);
  void Queue(Client& client, std::string_view bytes);
  void Send(Client& client);
  void Drop(size_t index);
  void DropBroken();
  std::string WholeScreen() const;
  void TakeScreen();  // the video memory becomes what the watchers have

  const VideoMemory& video_;
  std::string folder_, name_;
  std::string problem_;
  int node_ = 0;
  int listenFd_ = -1;
  ino_t inode_ = 0;
  uid_t ownUid_ = 0;
  int64_t started_ = 0;  // seconds since 1970
  std::string caller_;
  int minutesLeft_ = 0;
  std::vector<std::unique_ptr<Client>> clients_;
  std::array<uint8_t, sizeof(VideoMemory::Bytes)> published_{};
  bool publishedCursorShown_ = false;
  int publishedCursorRow_ = 1, publishedCursorColumn_ = 1;
  std::deque<std::string> keys_;
  Client* chatter_ = nullptr;  // the watcher who chats, among clients_
  std::deque<std::string> chatKeys_;
};
