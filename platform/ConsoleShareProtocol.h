#pragma once
// The protocol on a node's console socket, pawnshop-node<N>.sock in the
// door's folder. Version 1. Every message, either way, is one type byte, a
// 16-bit length (high byte first) and that many bytes of payload.
//
// From a client (at most 16 bytes of payload):
//   'A' attach   [version]            to watch: the door answers 'H', the whole
//                                      screen ('R' x 25, 'C'), then each change
//   'S' status   [version]            the door answers 'N' and closes
//   'K' key      [byte] or [0, scan]  a key of the local keyboard, after 'A'
//                                      (F1 to F4 are 0 and 59 to 62)
//   'T' chat     []                   after 'A': opens a chat with the caller,
//                                      or ends this watcher's; while it lasts
//                                      its keys are the chat's (Esc ends it)
// From the door:
//   'H' hello    [version, node high, node low]
//   'R' row      [row 1..25, then 80 x (character, attribute)]
//   'C' cursor   [shown 0/1, row, column]   ends each update: draw it now
//   'N' status   [node (2), minutes left (2, signed), started (8, seconds
//                 since 1970, signed), the caller's name as stored]
//   'E' end      [text]   the node has ended; the door then closes
//   'W' word     [text]   a line for the watcher to show (the chat's state);
//                         empty: nothing to show any more
//   'X' refused  [text]   another user, another version; the door then closes
//
// The door drops a client that sends a bad message (unknown type, a length
// over 16, a key before attaching), more than 4096 bytes in a second, or no
// request within 2 seconds of connecting, and a watcher whose unsent output
// passes 64 KiB. Numbers are high byte first throughout.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/VideoMemory.h"

namespace ShareProtocol {
constexpr uint8_t Version = 1;
constexpr size_t HeaderSize = 3;
constexpr size_t MaxRequestPayload = 16;
constexpr size_t RowPayload = 1 + VideoMemory::RowStride;
constexpr size_t MaxDoorPayload = 512;

constexpr char Attach = 'A', Status = 'S', Key = 'K', Chat = 'T';
constexpr char Hello = 'H', Row = 'R', Cursor = 'C', NodeStatus = 'N', End = 'E', Refused = 'X', Word = 'W';
}  // namespace ShareProtocol

struct ShareMessage {
  char Type = 0;
  std::string Payload;
};

// Cuts a byte stream into messages; keeps half a message for the next bytes.
class ShareMessageReader {
 public:
  explicit ShareMessageReader(size_t maxPayload) : maxPayload_(maxPayload) {}
  enum class Result { Message, NeedMore, Bad };
  void Feed(std::string_view bytes) { buffer_.append(bytes); }
  // Bad once a length passes the maximum; the stream cannot be trusted after.
  Result Next(ShareMessage& message);
  size_t Buffered() const { return buffer_.size(); }

 private:
  size_t maxPayload_;
  std::string buffer_;
  bool bad_ = false;
};

std::string EncodeShareMessage(char type, std::string_view payload);

// What a client asked of the door, checked.
struct ShareRequest {
  enum class Kind { Attach, Status, Key, Chat, OtherVersion, Bad } What = Kind::Bad;
  std::string KeyBytes;  // for Key: one byte, or 0 and a scan code
  int ClientVersion = 0;
};
ShareRequest ParseShareRequest(const ShareMessage& message);

// What `nodes` shows of one node.
struct NodeStatusInfo {
  int Node = 0;
  int MinutesLeft = 0;
  int64_t Started = 0;
  std::string Caller;  // as stored: code page 437, colour codes and all
};
std::string EncodeNodeStatus(const NodeStatusInfo& info);
bool DecodeNodeStatus(std::string_view payload, NodeStatusInfo& info);

std::string EncodeHello(int node);
bool DecodeHello(std::string_view payload, int& version, int& node);
std::string EncodeRow(const VideoMemory& video, int row);
std::string EncodeCursor(const VideoMemory& video);
// Both false for a payload of the wrong size or place; the video is then unchanged.
bool ApplyRow(std::string_view payload, VideoMemory& video);
bool ApplyCursor(std::string_view payload, VideoMemory& video);
