/*
 * Lets the admin tool talk to a running door through the local socket its node has in the door
 * folder. NodesWithSocket finds candidate nodes by file name, a NodeSocket connects to one of them
 * and checks who serves it, and AskNode uses that for a single status question. Messages may be
 * sent and received only when State is Connected, since the other outcomes leave no open
 * descriptor. Received bytes go through reader_, which keeps partial or surplus messages between
 * calls, and closed_ stays set once the stream has ended or turned out malformed.
 */
#include "admin/NodeSocket.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "admin/AdminCommand.h"
#include "door/CommandLine.h"
#include "platform/DosFiles.h"
#include "platform/LocalSocket.h"
#include "platform/LockHolders.h"

namespace {
constexpr int kStatusWaitMs = 2000;
}

// Goes by names alone, so a node listed here need not be running: a socket file can outlive its
// door, and only connecting tells.
std::vector<int> NodesWithSocket(const std::string& doorDir) {
  DIR* dir = opendir(doorDir.c_str());
  if (!dir) throw AdminFailure{AdminExit::Problem, doorDir + ": " + std::strerror(errno)};
  std::vector<int> nodes;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    constexpr std::string_view prefix = "pawnshop-node", suffix = ".sock";
    // The <= asks for at least one character between prefix and suffix, so stoi below never gets
    // an empty text.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
      continue;
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // At most two digits also keeps stoi from overflowing.
    if (digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
    int node = std::stoi(digits);
    // The name must be exactly the one made for that number. 7 and 07 both read as 7, but only one
    // of the two spellings is kept, so a node cannot be listed twice.
    if (ConsoleSocketName(node) == name) nodes.push_back(node);
  }
  closedir(dir);
  // readdir gives the entries in no particular order.
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

NodeSocket::NodeSocket(const std::string& doorDir, int node) {
  fd_ = ConnectInFolder(doorDir, ConsoleSocketName(node));
  std::string where = doorDir + "/" + ConsoleSocketName(node);
  if (fd_ >= 0) {
    TrustOrClose(doorDir, node, where);
    return;
  }
  int error = errno;
  // Either there is no socket file, or there is one with nobody listening on it. Both mean the
  // same to the sysop, and AskNode does not treat them as a problem.
  if (error == ENOENT || error == ECONNREFUSED) {
    outcome_ = Outcome::NotRunning;
    problem_ = "node " + std::to_string(node) + " is not running (no door listens on " + where + ")";
  } else if (error == EACCES || error == EPERM) {
    outcome_ = Outcome::NotAllowed;
    problem_ = "node " + std::to_string(node) + ": not allowed (" + where +
               " is for the door's own user and root only)";
  } else {
    problem_ = where + ": " + std::strerror(error);
  }
}

// Anyone who may write the door's folder can put a socket of their own under
// a node's name: only one served by the folder's owner or root is believed,
// and nothing is sent to any other. A door run by another user holds the
// node's lock (its configuration file); an impostor does not.
void NodeSocket::TrustOrClose(const std::string& doorDir, int node, const std::string& where) {
  uid_t server = 0;
  pid_t serverPid = 0;
  struct stat folder;
  if (!PeerUid(fd_, server, &serverPid)) {
    problem_ = where + ": who serves it cannot be told: " + std::strerror(errno);
  } else if (stat(doorDir.c_str(), &folder) != 0) {
    problem_ = doorDir + ": " + std::strerror(errno);
  } else if (server != 0 && server != folder.st_uid) {
    std::string owner = "the door folder's owner (uid " + std::to_string(folder.st_uid) + ")";
    std::string config = ResolvePath(doorDir + "/" + NodeConfigName(node));
    // The lock decides only the wording. Both branches below leave the connection refused: a
    // holder of the lock is a real door under the wrong user, and the sysop is told how to put
    // that right.
    std::vector<pid_t> holders = FlockHolders(config);
    if (std::find(holders.begin(), holders.end(), serverPid) != holders.end())
      problem_ = "node " + std::to_string(node) + ": the door on it runs as uid " + std::to_string(server) +
                 ", neither " + owner + " nor root: not believed; run it as the folder's owner, or give " +
                 doorDir + " to uid " + std::to_string(server);
    else
      problem_ = "node " + std::to_string(node) + ": " + where + " is served by uid " + std::to_string(server) +
                 ", neither " + owner + " nor root, and not by the door that holds node " + std::to_string(node) +
                 "'s lock (" + config + "): an impostor, not believed";
  } else {
    // The only way out that keeps the descriptor open. Every other branch has set problem_ and
    // goes on to the closing below.
    outcome_ = Outcome::Connected;
    return;
  }
  outcome_ = Outcome::Untrusted;
  close(fd_);
  // Marks the descriptor as gone, so that the destructor does not close the number a second time.
  fd_ = -1;
}

NodeSocket::~NodeSocket() {
  if (fd_ >= 0) close(fd_);
}

// send may take only part of the bytes: if 6 of 10 go out, the next round sends 4 from offset 6.
// MSG_NOSIGNAL turns a vanished peer into an error return where SIGPIPE would end the tool. After
// false, part of the message may already have been sent.
bool NodeSocket::Send(char type, std::string_view payload) {
  std::string bytes = EncodeShareMessage(type, payload);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::optional<ShareMessage> NodeSocket::Buffered() {
  ShareMessage message;
  switch (reader_.Next(message)) {
    case ShareMessageReader::Result::Message: return message;
    // After a malformed message the start of the next one cannot be found, so the stream counts as
    // ended.
    case ShareMessageReader::Result::Bad: closed_ = true; return std::nullopt;
    case ShareMessageReader::Result::NeedMore: return std::nullopt;
  }
  return std::nullopt;
}

// Nothing is returned both on a time-out and at the end of the stream; Closed() tells the two
// apart. The time-out bounds each wait and not the whole call, as it starts anew whenever some
// bytes arrive or a signal interrupts.
std::optional<ShareMessage> NodeSocket::Receive(int timeoutMs) {
  for (;;) {
    // Comes before poll because one recv can bring several messages, and poll would wait for new
    // bytes while a complete message is already here.
    if (auto message = Buffered()) return message;
    if (closed_) return std::nullopt;
    pollfd fd{fd_, POLLIN, 0};
    int ready = poll(&fd, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char buffer[8192];
    ssize_t n = recv(fd_, buffer, sizeof(buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      closed_ = true;
      return std::nullopt;
    }
    reader_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
  }
}

// An answer with neither Info nor Problem stands for a node that is not running. It is also what
// remains when the connection breaks before a reply, as it does when the door ends at that moment.
NodeAnswer AskNode(const std::string& doorDir, int node) {
  NodeAnswer answer;
  NodeSocket socket(doorDir, node);
  if (socket.State() == NodeSocket::Outcome::NotRunning) return answer;
  if (socket.State() != NodeSocket::Outcome::Connected) {
    answer.Problem = socket.Problem();
    answer.ForOwnerOnly = socket.State() == NodeSocket::Outcome::NotAllowed;
    return answer;
  }
  // A killed door's socket refuses; a door that is alive answers within a
  // second (it looks at its sockets at least once a second).
  if (!socket.Send(ShareProtocol::Status, std::string(1, static_cast<char>(ShareProtocol::Version))))
    return answer;
  // A reply of another type, or a status that cannot be decoded, fits none of the branches below
  // and leaves the answer empty.
  std::optional<ShareMessage> reply = socket.Receive(kStatusWaitMs);
  NodeStatusInfo info;
  if (reply && reply->Type == ShareProtocol::NodeStatus && DecodeNodeStatus(reply->Payload, info)) {
    answer.Info = info;
  } else if (reply && reply->Type == ShareProtocol::Refused) {
    answer.Problem = "node " + std::to_string(node) + ": " + reply->Payload;
    answer.ForOwnerOnly = true;
  } else if (!reply && !socket.Closed()) {
    // Reached only when the wait ran out with the connection still open: something holds the
    // socket but does not serve it.
    answer.Problem = "node " + std::to_string(node) + ": the door does not answer (busy or stopped?)";
  }
  return answer;
}
