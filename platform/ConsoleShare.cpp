/*
 * Lets local programs watch a node's screen over a socket, type into it and chat with the caller,
 * without the door ever waiting for them. After Open, the door polls what PollFds lists and hands
 * the results to Service, which accepts clients, reads their requests and sends what is still
 * queued. Publish sends the rows that differ from the published copy, which stands for what the
 * attached watchers have been sent. Keys wait in two queues until the door takes them. A failing
 * client is only marked Broken; DropBroken erases it later, once no loop or reference is using it.
 */
#include "platform/ConsoleShare.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/LocalSocket.h"

namespace {

// Monotonic, so setting the wall clock neither drops a waiting client early nor stretches its byte
// window.
int64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

constexpr size_t kReadChunk = 1024;

// The oldest of the queued keys, if any.
bool TakeOldest(std::deque<std::string>& keys, std::string& key) {
  if (keys.empty()) return false;
  key = std::move(keys.front());
  keys.pop_front();
  return true;
}

constexpr std::string_view kChatting = "chatting with the caller: Enter sends a line, Esc ends the chat";
constexpr std::string_view kOtherChats = "another watcher is chatting with the caller";
constexpr std::string_view kOneChat = "another watcher is chatting with the caller: one chat at a time";

}  // namespace

struct ConsoleShare::Client {
  int Fd = -1;
  bool Attached = false;
  bool Broken = false;       // drop at the next chance
  // For clients that get one answer and no more (a status, a refused version): Send turns this
  // into Broken once Unsent is empty.
  bool CloseWhenSent = false;
  int64_t ConnectedMs = 0;
  int64_t WindowStartMs = 0;  // for the bytes-per-second limit
  size_t WindowBytes = 0;
  ShareMessageReader Reader{ShareProtocol::MaxRequestPayload};
  // Bytes the socket has not taken yet. While there are some, PollFds also asks for POLLOUT, and
  // Service sends on from there.
  std::string Unsent;
};

ConsoleShare::ConsoleShare(const VideoMemory& video) : video_(video), ownUid_(geteuid()) {}

ConsoleShare::~ConsoleShare() { Close(); }

bool ConsoleShare::Open(const std::string& folder, int node) {
  // A second call while open changes nothing, even with another folder or node.
  if (IsOpen()) return true;
  // Absolute: the door changes its current folder after start-up.
  char* real = realpath(folder.c_str(), nullptr);
  // Set before the check on realpath, because the failure message needs the name too.
  name_ = ConsoleSocketName(node);
  if (!real) return Unoffered(folder + "/" + name_, errno);
  folder_ = real;
  free(real);
  node_ = node;
  listenFd_ = ListenInFolder(folder_, name_, inode_);
  started_ = time(nullptr);
  return IsOpen() || Unoffered(SocketPath(), errno);
}

// Nobody can watch or list the node then; the sysop learns why from the log.
bool ConsoleShare::Unoffered(const std::string& path, int error) {
  struct stat st;
  // A folder standing at the socket's path is named as such, since the error text alone would not
  // tell the sysop what is in the way.
  std::string what = lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? " is a folder" : ": " + std::string(std::strerror(error));
  problem_ = path + what + ": the console cannot be watched (pawnshop-admin watch, nodes) on this node";
  return false;
}

std::string ConsoleShare::SocketPath() const { return folder_ + "/" + name_; }

void ConsoleShare::Describe(std::string_view caller, int minutesLeft) {
  if (caller_ != caller) caller_ = caller;
  minutesLeft_ = minutesLeft;
}

int ConsoleShare::Watchers() const {
  // A broken watcher still counts until DropBroken has erased it.
  return static_cast<int>(std::count_if(clients_.begin(), clients_.end(),
                                        [](const auto& c) { return c->Attached; }));
}

// Built from the published copy, not the live video memory. A newcomer thus starts level with the
// other watchers, and the next Publish can send one and the same update to all of them.
std::string ConsoleShare::WholeScreen() const {
  VideoMemory shown;
  shown.Bytes = published_;
  shown.CursorShown = publishedCursorShown_;
  shown.CursorRow = publishedCursorRow_;
  shown.CursorColumn = publishedCursorColumn_;
  std::string bytes;
  for (int row = 1; row <= VideoMemory::Rows; ++row) bytes += EncodeRow(shown, row);
  bytes += EncodeCursor(shown);
  return bytes;
}

void ConsoleShare::TakeScreen() {
  published_ = video_.Bytes;
  publishedCursorShown_ = video_.CursorShown;
  publishedCursorRow_ = video_.CursorRow;
  publishedCursorColumn_ = video_.CursorColumn;
}

void ConsoleShare::Publish() {
  // Nobody to tell: a watcher who comes gets the screen as it is then.
  if (Watchers() == 0) return;
  std::string update;
  for (int row = 1; row <= VideoMemory::Rows; ++row) {
    size_t at = VideoMemory::Offset(row, 1);
    // Rows are compared and sent whole: one changed cell in row 3 sends all of row 3, then the
    // cursor. If only the cursor moved, the cursor goes alone.
    if (std::equal(video_.Bytes.begin() + at, video_.Bytes.begin() + at + VideoMemory::RowStride,
                   published_.begin() + at))
      continue;
    update += EncodeRow(video_, row);
  }
  bool cursorMoved = video_.CursorShown != publishedCursorShown_ ||
                     video_.CursorRow != publishedCursorRow_ ||
                     video_.CursorColumn != publishedCursorColumn_;
  if (update.empty() && !cursorMoved) return;
  update += EncodeCursor(video_);
  // Only after the changed rows are encoded; copying earlier would make every row look unchanged.
  TakeScreen();
  for (auto& client : clients_) {
    if (!client->Attached || client->Broken) continue;
    Queue(*client, update);
    Send(*client);
  }
  DropBroken();
}

int ConsoleShare::PollFds(pollfd* fds, int room) const {
  if (!IsOpen() || room <= 0) return 0;
  int n = 0;
  fds[n++] = {listenFd_, POLLIN, 0};
  for (const auto& client : clients_) {
    // With too little room the listener still comes first, and the clients that do not fit are
    // left out of this poll.
    if (n == room) break;
    short events = POLLIN;
    // Asked for only when something is queued: an idle socket is nearly always writable, so poll
    // would otherwise return at once every time.
    if (!client->Unsent.empty()) events |= POLLOUT;
    fds[n++] = {client->Fd, events, 0};
  }
  return n;
}

void ConsoleShare::Service(const pollfd* fds, int count) {
  if (!IsOpen()) return;
  for (int i = 0; i < count; ++i) {
    if (fds[i].revents == 0) continue;
    if (fds[i].fd == listenFd_) {
      Accept();
      continue;
    }
    for (auto& client : clients_) {
      // Matched by descriptor, not by position, so a client dropped since PollFds filled the array
      // is simply not found.
      if (client->Fd != fds[i].fd || client->Broken) continue;
      // A hang-up or error goes through Read as well, where recv reports it and the client is
      // marked Broken.
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) Read(*client);
      if (!client->Broken && (fds[i].revents & POLLOUT)) Send(*client);
    }
  }
  int64_t now = MonotonicMs();
  for (auto& client : clients_) {
    // A client that never says what it wants holds a place for nobody.
    if (!client->Attached && !client->CloseWhenSent && now - client->ConnectedMs > RequestWaitMs)
      client->Broken = true;
  }
  DropBroken();
}

int ConsoleShare::MsToNextDeadline() const {
  int64_t now = MonotonicMs(), soonest = -1;
  for (const auto& client : clients_) {
    if (client->Attached || client->CloseWhenSent) continue;
    // The added 1 fits the strict comparison in Service: a client is overdue only when more than
    // RequestWaitMs has passed. An overdue one gives 1 here, so it cannot be mistaken for the -1
    // that means no deadline.
    int64_t left = std::max<int64_t>(1, client->ConnectedMs + RequestWaitMs + 1 - now);
    if (soonest < 0 || left < soonest) soonest = left;
  }
  return static_cast<int>(soonest);
}

void ConsoleShare::Accept() {
  // A handful per wake-up, so a flood of connections cannot hold the door here.
  for (int i = 0; i < MaxClients; ++i) {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    uid_t uid;
    // A peer whose user cannot be determined is refused like a stranger.
    if (!PeerUid(fd, uid) || (uid != ownUid_ && uid != 0)) {
      std::string refusal = EncodeShareMessage(
          ShareProtocol::Refused, "only the door's own user and root may watch this node");
      // One attempt only: this connection never becomes a Client, so nothing could send a
      // remainder later. MSG_NOSIGNAL keeps a peer that has already gone from raising SIGPIPE in
      // the door.
      [[maybe_unused]] ssize_t sent = send(fd, refusal.data(), refusal.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      close(fd);
      continue;
    }
    if (static_cast<int>(clients_.size()) >= MaxClients) {
      std::string refusal = EncodeShareMessage(ShareProtocol::Refused, "too many watchers on this node");
      [[maybe_unused]] ssize_t sent = send(fd, refusal.data(), refusal.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      close(fd);
      continue;
    }
    auto client = std::make_unique<Client>();
    client->Fd = fd;
    client->ConnectedMs = client->WindowStartMs = MonotonicMs();
    clients_.push_back(std::move(client));
  }
}

void ConsoleShare::Read(Client& client) {
  char buffer[kReadChunk];
  // One read of at most 1024 bytes per call; what is left makes the next poll report the client
  // again, so one busy watcher does not hold up the rest.
  ssize_t n = recv(client.Fd, buffer, sizeof(buffer), MSG_DONTWAIT);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
    client.Broken = true;  // gone
    return;
  }
  if (n < 0) return;
  int64_t now = MonotonicMs();
  // The count restarts at the first read 1000 ms or more after the window began; a read 999 ms in
  // still adds to the old count.
  if (now - client.WindowStartMs >= 1000) {
    client.WindowStartMs = now;
    client.WindowBytes = 0;
  }
  client.WindowBytes += static_cast<size_t>(n);
  if (client.WindowBytes > MaxBytesPerSecond) {
    client.Broken = true;  // nobody types that fast
    return;
  }
  client.Reader.Feed(std::string_view(buffer, static_cast<size_t>(n)));
  ShareMessage message;
  // One read may bring several messages or only part of one, so this goes on until the reader
  // needs more bytes.
  for (;;) {
    ShareMessageReader::Result result = client.Reader.Next(message);
    if (result == ShareMessageReader::Result::NeedMore) return;
    if (result == ShareMessageReader::Result::Bad) {
      client.Broken = true;
      return;
    }
    Handle(client, ParseShareRequest(message));
    // Requests behind one that closes the connection are not handled.
    if (client.Broken || client.CloseWhenSent) return;
  }
}

void ConsoleShare::Handle(Client& client, const ShareRequest& request) {
  using Kind = ShareRequest::Kind;
  switch (request.What) {
    case Kind::Attach:
      if (client.Attached) return;
      // The first watcher: the screen has not been followed until now.
      if (Watchers() == 0) TakeScreen();
      // Set only after the count above, which would otherwise include this client and skip the
      // fresh copy. With others already watching the copy must stay as it is: renewing it would
      // hide from them the changes Publish has not sent yet.
      client.Attached = true;
      Queue(client, EncodeHello(node_) + WholeScreen());
      Send(client);
      return;
    case Kind::Status: {
      NodeStatusInfo info{node_, minutesLeft_, started_, caller_};
      client.CloseWhenSent = true;
      Queue(client, EncodeNodeStatus(info));
      Send(client);
      return;
    }
    case Kind::Key:
      if (!client.Attached) {
        client.Broken = true;
        return;
      }
      // The chatting watcher's keys go to the chat, those of the other watchers to the door's
      // shared queue. When a queue is full, the new key is dropped and the older ones stay.
      if (&client == chatter_) {
        if (chatKeys_.size() < MaxChatKeys) chatKeys_.push_back(request.KeyBytes);
      } else if (keys_.size() < MaxQueuedKeys) {
        keys_.push_back(request.KeyBytes);
      }
      return;
    case Kind::Chat:
      if (!client.Attached) {
        client.Broken = true;
        return;
      }
      AskForChat(client);
      return;
    case Kind::OtherVersion:
      client.CloseWhenSent = true;
      Queue(client, EncodeShareMessage(ShareProtocol::Refused,
                                       "this door speaks version " + std::to_string(ShareProtocol::Version) +
                                           " of the console protocol, not " +
                                           std::to_string(request.ClientVersion)));
      Send(client);
      return;
    case Kind::Bad:
      client.Broken = true;
      return;
  }
}

// The same request opens a chat and ends the asker's own.
void ConsoleShare::AskForChat(Client& client) {
  if (&client == chatter_) {
    EndChat();
    return;
  }
  if (chatter_) {
    Word(client, kOneChat);
    return;
  }
  // Set before the loop, which uses it to choose the asker's wording. A failed send there only
  // marks a client Broken, so the pointer stays valid until DropBroken.
  chatter_ = &client;
  for (auto& other : clients_)
    if (other->Attached && !other->Broken) Word(*other, other.get() == chatter_ ? kChatting : kOtherChats);
}

void ConsoleShare::Word(Client& client, std::string_view text) {
  Queue(client, EncodeShareMessage(ShareProtocol::Word, text));
  Send(client);
}

void ConsoleShare::WordToWatchers(std::string_view text) {
  for (auto& client : clients_)
    if (client->Attached && !client->Broken) Word(*client, text);
}

bool ConsoleShare::TakeChatKey(std::string& key) { return TakeOldest(chatKeys_, key); }

void ConsoleShare::EndChat() {
  if (!chatter_) return;
  chatter_ = nullptr;
  // Keys not yet taken belong to the chat that ended and must not turn up in the next one.
  chatKeys_.clear();
  WordToWatchers("");
}

void ConsoleShare::RefuseChat(std::string_view why) {
  if (!chatter_) return;
  // chatter_ is cleared first, but the client itself stays in clients_, so the reference holds.
  // The reason goes out after the word to all watchers, so it is the last one the asker gets.
  Client& asker = *std::exchange(chatter_, nullptr);
  chatKeys_.clear();
  WordToWatchers("");
  Word(asker, why);
}

void ConsoleShare::Queue(Client& client, std::string_view bytes) {
  // A message is queued whole or not at all, so a watcher never gets one with its middle missing;
  // one that falls too far behind is dropped instead.
  if (client.Unsent.size() + bytes.size() > MaxUnsent) {
    client.Broken = true;  // it does not keep up
    return;
  }
  client.Unsent.append(bytes);
}

void ConsoleShare::Send(Client& client) {
  while (!client.Unsent.empty() && !client.Broken) {
    ssize_t n = send(client.Fd, client.Unsent.data(), client.Unsent.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) client.Broken = true;
      return;
    }
    // The socket may take only part: of 3000 bytes queued with 1000 taken, 2000 stay at the front
    // for the next call. EAGAIN above leaves them all for the next POLLOUT.
    client.Unsent.erase(0, static_cast<size_t>(n));
  }
  if (client.Unsent.empty() && client.CloseWhenSent) client.Broken = true;
}

void ConsoleShare::Drop(size_t index) {
  close(clients_[index]->Fd);
  clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
}

void ConsoleShare::DropBroken() {
  bool chatterGone = false;
  // Backwards, because erasing moves the later clients down by one: with client 1 of 0 to 2
  // erased, the old 2 lands on index 1, which has already been checked.
  for (size_t i = clients_.size(); i-- > 0;) {
    if (!clients_[i]->Broken) continue;
    // Compared before Drop, which frees the client chatter_ points to.
    chatterGone = chatterGone || clients_[i].get() == chatter_;
    Drop(i);
  }
  // A watcher gone ends its chat; the door sees that at its next look.
  if (chatterGone) {
    // Cleared before anything else can use the pointer to the freed client. A watcher that breaks
    // while being told here waits for the next DropBroken.
    chatter_ = nullptr;
    chatKeys_.clear();
    WordToWatchers("");
  }
}

bool ConsoleShare::TakeKey(std::string& key) { return TakeOldest(keys_, key); }

void ConsoleShare::Close() {
  // Makes a second call harmless, as when the destructor runs after the door has closed the share
  // itself.
  if (!IsOpen()) return;
  std::string end = EncodeShareMessage(ShareProtocol::End,
                                       "node " + std::to_string(node_) + " has ended: the door has closed");
  for (auto& client : clients_) {
    if (!client->Attached || client->Broken) continue;
    // Whatever fits: the door is on its way out and waits for nobody.
    client->Unsent += end;
    // The only attempt before the descriptors are closed; what the socket does not take now is
    // lost.
    Send(*client);
  }
  while (!clients_.empty()) Drop(clients_.size() - 1);
  close(std::exchange(listenFd_, -1));
  RemoveSocketFile(folder_, name_, inode_);
  keys_.clear();
  chatter_ = nullptr;
  chatKeys_.clear();
}
