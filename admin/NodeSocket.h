#pragma once
// The client's end of a node's console socket (the protocol is in
// platform/ConsoleShareProtocol.h), as watch and nodes use it.
#include <optional>
#include <string>
#include <vector>

#include "platform/ConsoleShareProtocol.h"

// The node numbers that have a socket file in the door's folder, in order.
// A file is no proof of a live door: a killed one leaves it behind. An
// AdminFailure when the folder cannot be read.
std::vector<int> NodesWithSocket(const std::string& doorDir);

class NodeSocket {
 public:
  enum class Outcome { Connected, NotRunning, NotAllowed, Untrusted, Failed };
  // NotRunning: no socket, or no live door behind it. Untrusted: served by
  // neither the door folder's owner nor root.
  NodeSocket(const std::string& doorDir, int node);
  ~NodeSocket();
  NodeSocket(const NodeSocket&) = delete;
  NodeSocket& operator=(const NodeSocket&) = delete;

  Outcome State() const { return outcome_; }
  // Why it is not connected, in words.
  const std::string& Problem() const { return problem_; }
  int Fd() const { return fd_; }

  bool Send(char type, std::string_view payload);
  // The next message, waiting up to timeoutMs (-1: for ever); nothing on a
  // time-out, an end of the stream (Closed() then says so) or bad data.
  std::optional<ShareMessage> Receive(int timeoutMs);
  // A message already read from the socket, without waiting.
  std::optional<ShareMessage> Buffered();
  bool Closed() const { return closed_; }

 private:
  void TrustOrClose(const std::string& doorDir, int node, const std::string& where);

  int fd_ = -1;
  Outcome outcome_ = Outcome::Failed;
  std::string problem_;
  ShareMessageReader reader_{ShareProtocol::MaxDoorPayload};
  bool closed_ = false;
};

// What a node answered when asked who is there. No info when no live door
// answered (it ended or was killed); `Problem` then says so when something
// other than that happened, and `ForOwnerOnly` when the door would answer
// its own user or root.
struct NodeAnswer {
  std::optional<NodeStatusInfo> Info;
  std::string Problem;
  bool ForOwnerOnly = false;
};
NodeAnswer AskNode(const std::string& doorDir, int node);
