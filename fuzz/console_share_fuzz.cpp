// Whatever a client may send on a node's console socket, in pieces of any
// size, against the door's real socket code: the door takes only keys of one
// byte or of 0 and a scan code, keeps at most its bound of clients and keys,
// lets every client go once it hangs up, and sends only well-formed messages
// whose rows and cursor fit the screen.
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/ConsoleShare.h"
#include "platform/LocalSocket.h"

namespace {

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

void CheckWhatTheDoorSent(int fd) {
  ShareMessageReader reader(ShareProtocol::MaxDoorPayload);
  char buffer[8192];
  ssize_t n;
  while ((n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) reader.Feed(std::string_view(buffer, n));
  ShareMessage m;
  VideoMemory copy;
  ShareMessageReader::Result r;
  while ((r = reader.Next(m)) == ShareMessageReader::Result::Message) {
    const std::string_view known = "HRCNEX";
    Require(known.find(m.Type) != std::string_view::npos, "a known message type");
    if (m.Type == ShareProtocol::Row) Require(ApplyRow(m.Payload, copy), "a row that fits");
    if (m.Type == ShareProtocol::Cursor) Require(ApplyCursor(m.Payload, copy), "a cursor on the screen");
  }
  Require(r == ShareMessageReader::Result::NeedMore, "no bad framing from the door");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Node node;
  if (size == 0) return 0;
  size_t piece = data[0] % 64 + 1;
  int fd = ConnectInFolder(node.folder, ConsoleSocketName(1));
  Require(fd >= 0, "the door's socket takes a connection");
  node.Pump();
  for (size_t at = 1; at < size; at += piece) {
    size_t length = std::min(piece, size - at);
    if (send(fd, data + at, length, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) break;  // dropped already
    node.Pump();
    node.video.Put(1 + at % VideoMemory::Rows, 1, static_cast<uint8_t>(at), 7);
    node.share.Publish();
    Require(node.share.Clients() <= ConsoleShare::MaxClients, "clients within the bound");
  }
  node.Pump();
  int keys = 0;
  std::string key;
  while (node.share.TakeKey(key)) {
    Require(key.size() == 1 || (key.size() == 2 && key[0] == 0), "a key as the local keyboard gives one");
    ++keys;
  }
  Require(keys <= static_cast<int>(ConsoleShare::MaxQueuedKeys), "keys within the bound");
  CheckWhatTheDoorSent(fd);
  close(fd);
  for (int i = 0; i < 20 && node.share.Clients() > 0; ++i) node.Pump();
  Require(node.share.Clients() == 0, "a client that hung up is let go");
  return 0;
}
