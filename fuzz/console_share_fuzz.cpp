// Whatever clients may do on a node's console socket, against the door's real
// socket code. The input is a script of steps (see Step below), so that
// well-formed requests, several clients at once, hang-ups and screen changes
// all come within reach of short inputs; raw bytes still go in as any size.
// The door takes only keys of one byte or of 0 and a scan code, keeps at most
// its bound of clients and keys (the chat's too), ends a chat it ends or
// refuses, lets every client go once it hangs up, sends
// only well-formed messages whose rows and cursor fit the screen, and a
// watcher that reads what it is sent sees the screen the door shows.
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/ConsoleShare.h"
#include "platform/LocalSocket.h"

namespace {

constexpr int kClients = ConsoleShare::MaxClients + 2;  // past the door's bound

struct Node {
  VideoMemory video;
  ConsoleShare share{video};
  std::string folder;
  Node() {
    char name[] = "/tmp/pawnshop-fuzz-share-XXXXXX";
    folder = mkdtemp(name);
    Require(share.Open(folder, 1), "the socket opens");
  }
  ~Node() {
    share.Close();
    rmdir(folder.c_str());
  }
  void Pump() {
    pollfd fds[ConsoleShare::MaxPollFds];
    int n = share.PollFds(fds, ConsoleShare::MaxPollFds);
    int ready = poll(fds, static_cast<nfds_t>(n), 0);
    share.Service(fds, ready > 0 ? n : 0);
  }
};

// One client's end: what the door sent it, taken apart as it arrives.
struct Client {
  int Fd = -1;
  bool Hello = false;   // attached: the door said hello
  bool Closed = false;  // the door closed its end
  ShareMessageReader Reader{ShareProtocol::MaxDoorPayload};
  VideoMemory Copy;

  // Reads what is there; false once nothing more came.
  bool Read() {
    char buffer[8192];
    ssize_t n = recv(Fd, buffer, sizeof buffer, MSG_DONTWAIT);
    // A door that dropped the client may reset the connection instead of ending it.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) Closed = true;
    if (n <= 0) return false;
    Reader.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    ShareMessage m;
    ShareMessageReader::Result r;
    while ((r = Reader.Next(m)) == ShareMessageReader::Result::Message) {
      Require(std::string_view("HRCNEWX").find(m.Type) != std::string_view::npos, "a known message type");
      if (m.Type == ShareProtocol::Hello) Hello = true;
      if (m.Type == ShareProtocol::Row) Require(ApplyRow(m.Payload, Copy), "a row that fits");
      if (m.Type == ShareProtocol::Cursor) Require(ApplyCursor(m.Payload, Copy), "a cursor on the screen");
    }
    Require(r == ShareMessageReader::Result::NeedMore, "no bad framing from the door");
    return true;
  }
  void HangUp() {
    if (Fd >= 0) close(Fd);
    Fd = -1;
  }
};

enum Step : uint8_t {
  Connect,      // a new client
  Request,      // a well-formed message: [client] [type] [length] [payload]
  Raw,          // [client] [length] [bytes] as they are
  HangUp,       // [client]
  ShutWriting,  // [client] sends nothing more but still reads
  Draw,         // [row] [column] [character] [attribute], then published
  Pump,         // the door serves its sockets once
  Describe,     // [minutes] [length] [name]: what a status request answers
  ReadAll,      // [client] reads everything the door has for it, and compares
  DoorChat,     // [what] the door takes the chat's keys, ends the chat, or refuses it ([length] [why])
  StepCount
};

void Send(Client& c, const std::string& bytes) {
  if (c.Fd >= 0) static_cast<void>(send(c.Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT));
}

// A watcher the door still serves, once it has read all, has the door's screen.
void ReadAndCompare(Node& node, Client& c) {
  if (c.Fd < 0) return;
  for (int round = 0; round < 4; ++round) {
    node.Pump();
    while (c.Read()) {
    }
  }
  if (c.Hello && !c.Closed)
    Require(c.Copy.Bytes == node.video.Bytes, "a watcher sees the screen the door shows");
}

// The watchers' keys or the chat's, each as the local keyboard gives one, at most `bound`.
template <typename Take>
void TakeKeys(Node& node, Take take, size_t bound) {
  size_t keys = 0;
  std::string key;
  while ((node.share.*take)(key)) {
    Require(key.size() == 1 || (key.size() == 2 && key[0] == 0), "a key as the local keyboard gives one");
    ++keys;
  }
  Require(keys <= bound, "keys within the bound");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Node node;
  std::array<Client, kClients> clients;
  FuzzScript script(data, size);
  auto client = [&]() -> Client& { return clients[script.Byte() % kClients]; };
  while (script.More()) {
    switch (script.Byte() % StepCount) {
      case Connect:
        // The door takes what waits first: a connect to a full backlog would block.
        node.Pump();
        for (Client& c : clients) {
          if (c.Fd >= 0) continue;
          c = Client{};
          c.Fd = ConnectInFolder(node.folder, ConsoleSocketName(1));
          Require(c.Fd >= 0, "the door's socket takes a connection");
          break;
        }
        break;
      case Request: {
        Client& c = client();
        char type = "ASKKT"[script.Byte() % 5];
        Send(c, EncodeShareMessage(type, script.Bytes(script.Byte() % (ShareProtocol::MaxRequestPayload + 2))));
        break;
      }
      case Raw: {
        Client& c = client();
        Send(c, script.Bytes(script.Byte()));
        break;
      }
      case HangUp:
        client().HangUp();
        break;
      case ShutWriting: {
        Client& c = client();
        if (c.Fd >= 0) shutdown(c.Fd, SHUT_WR);
        break;
      }
      case Draw: {
        int row = 1 + script.Byte() % VideoMemory::Rows, column = 1 + script.Byte() % VideoMemory::Columns;
        uint8_t character = script.Byte();
        node.video.Put(row, column, character, script.Byte());
        node.share.Publish();
        break;
      }
      case Pump:
        node.Pump();
        break;
      case Describe: {
        int minutes = script.Byte() - 128;
        node.share.Describe(script.Bytes(script.Byte() % 64), minutes);
        break;
      }
      case ReadAll:
        ReadAndCompare(node, client());
        break;
      case DoorChat:
        switch (script.Byte() % 3) {
          case 0:
            TakeKeys(node, &ChatChannel::TakeChatKey, ConsoleShare::MaxChatKeys);
            break;
          case 1:
            node.share.EndChat();
            Require(!node.share.ChatWanted(), "a chat the door ended is over");
            break;
          case 2:
            node.share.RefuseChat(script.Bytes(script.Byte() % 80));
            Require(!node.share.ChatWanted(), "a chat the door refused is over");
            break;
        }
        break;
    }
    Require(node.share.Clients() <= ConsoleShare::MaxClients, "clients within the bound");
  }
  node.Pump();
  TakeKeys(node, &ConsoleShare::TakeKey, ConsoleShare::MaxQueuedKeys);
  TakeKeys(node, &ChatChannel::TakeChatKey, ConsoleShare::MaxChatKeys);
  for (Client& c : clients) {
    ReadAndCompare(node, c);
    c.HangUp();
  }
  for (int i = 0; i < 20 && node.share.Clients() > 0; ++i) node.Pump();
  Require(node.share.Clients() == 0, "a client that hung up is let go");
  return 0;
}
