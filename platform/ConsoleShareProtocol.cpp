/*
 * Turns requests, node facts and video memory into the console socket's messages and back.
 * Incoming bytes gather in a ShareMessageReader, whose Next cuts off one whole message at a time;
 * ParseShareRequest then checks a client's message, while the Decode and Apply functions check and
 * unpack payloads from the door. The other Encode functions build a payload and leave type and
 * length to EncodeShareMessage. Only the reader keeps state between calls: its unread bytes and
 * its bad mark.
 */
#include "platform/ConsoleShareProtocol.h"

#include <algorithm>

namespace {

// Bits above the given byte count are dropped: 300 in 2 bytes becomes 1, 44, while 65536 would
// become 0, 0.
void PutNumber(std::string& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The caller checks that at + bytes lies within the input. The cast to uint8_t keeps a byte of
// 0x80 or more from being sign-extended over the higher bytes.
uint64_t GetNumber(std::string_view in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<uint8_t>(in[at + i]);
  return value;
}

}  // namespace

ShareMessageReader::Result ShareMessageReader::Next(ShareMessage& message) {
  if (bad_) return Result::Bad;
  if (buffer_.size() < ShareProtocol::HeaderSize) return Result::NeedMore;
  size_t length = GetNumber(buffer_, 1, 2);
  // Judged on the header alone, so an oversized message is refused before its payload is waited
  // for. The bad mark stays, since the start of the next message can no longer be found.
  if (length > maxPayload_) {
    bad_ = true;
    buffer_.clear();
    return Result::Bad;
  }
  if (buffer_.size() < ShareProtocol::HeaderSize + length) return Result::NeedMore;
  message.Type = buffer_[0];
  message.Payload.assign(buffer_, ShareProtocol::HeaderSize, length);
  // Bytes after this message stay buffered, so one Feed may yield several messages: call Next
  // until it stops returning Message.
  buffer_.erase(0, ShareProtocol::HeaderSize + length);
  return Result::Message;
}

// The payload must stay under 65536 bytes, or the 16-bit length would no longer match what follows
// it.
std::string EncodeShareMessage(char type, std::string_view payload) {
  std::string out(1, type);
  PutNumber(out, payload.size(), 2);
  out += payload;
  return out;
}

// The request starts as Bad, so each early return below refuses the message unless a case has set
// another kind.
ShareRequest ParseShareRequest(const ShareMessage& message) {
  ShareRequest request;
  const std::string& p = message.Payload;
  switch (message.Type) {
    case ShareProtocol::Attach:
    case ShareProtocol::Status:
      if (p.size() != 1) return request;
      request.ClientVersion = static_cast<uint8_t>(p[0]);
      if (request.ClientVersion != ShareProtocol::Version) {
        request.What = ShareRequest::Kind::OtherVersion;
      } else {
        request.What = message.Type == ShareProtocol::Attach ? ShareRequest::Kind::Attach
                                                             : ShareRequest::Kind::Status;
      }
      return request;
    case ShareProtocol::Key:
      // One byte, or an extended key: byte 0 and a scan code.
      if (p.size() == 1 || (p.size() == 2 && p[0] == 0)) {
        request.What = ShareRequest::Kind::Key;
        request.KeyBytes = p;
      }
      return request;
    case ShareProtocol::Chat:
      if (p.empty()) request.What = ShareRequest::Kind::Chat;
      return request;
    default:
      return request;
  }
}

std::string EncodeNodeStatus(const NodeStatusInfo& info) {
  std::string payload;
  PutNumber(payload, static_cast<uint16_t>(info.Node), 2);
  // Negative minutes travel as two's complement: -1 is sent as 0xFFFF, and DecodeNodeStatus gets
  // -1 back through int16_t.
  PutNumber(payload, static_cast<uint16_t>(static_cast<int16_t>(info.MinutesLeft)), 2);
  PutNumber(payload, static_cast<uint64_t>(info.Started), 8);
  // The fixed fields take 12 bytes, which leaves 500 of the 512 for the name; a longer one is cut.
  size_t room = ShareProtocol::MaxDoorPayload - payload.size();
  payload.append(info.Caller, 0, std::min(room, info.Caller.size()));
  return EncodeShareMessage(ShareProtocol::NodeStatus, payload);
}

bool DecodeNodeStatus(std::string_view payload, NodeStatusInfo& info) {
  // Exactly 12 bytes is valid and means an empty name.
  if (payload.size() < 12) return false;
  info.Node = static_cast<int>(GetNumber(payload, 0, 2));
  info.MinutesLeft = static_cast<int16_t>(GetNumber(payload, 2, 2));
  info.Started = static_cast<int64_t>(GetNumber(payload, 4, 8));
  info.Caller.assign(payload.substr(12));
  return true;
}

std::string EncodeHello(int node) {
  std::string payload(1, static_cast<char>(ShareProtocol::Version));
  PutNumber(payload, static_cast<uint16_t>(node), 2);
  return EncodeShareMessage(ShareProtocol::Hello, payload);
}

bool DecodeHello(std::string_view payload, int& version, int& node) {
  if (payload.size() != 3) return false;
  version = static_cast<uint8_t>(payload[0]);
  node = static_cast<int>(GetNumber(payload, 1, 2));
  return true;
}

std::string EncodeRow(const VideoMemory& video, int row) {
  // Sized once, then filled: growing a one-byte string by the row made
  // GCC 12 see a write past its inline buffer.
  std::string payload(1 + VideoMemory::RowStride, static_cast<char>(row));
  auto begin = video.Bytes.begin() + VideoMemory::Offset(row, 1);
  std::copy(begin, begin + VideoMemory::RowStride, payload.begin() + 1);
  return EncodeShareMessage(ShareProtocol::Row, payload);
}

std::string EncodeCursor(const VideoMemory& video) {
  std::string payload;
  payload += static_cast<char>(video.CursorShown ? 1 : 0);
  payload += static_cast<char>(video.CursorRow);
  payload += static_cast<char>(video.CursorColumn);
  return EncodeShareMessage(ShareProtocol::Cursor, payload);
}

bool ApplyRow(std::string_view payload, VideoMemory& video) {
  if (payload.size() != ShareProtocol::RowPayload) return false;
  int row = static_cast<uint8_t>(payload[0]);
  // Checked before Offset is used, as a row outside the screen would put the copy outside the
  // video memory.
  if (row < 1 || row > VideoMemory::Rows) return false;
  std::copy(payload.begin() + 1, payload.end(), video.Bytes.begin() + VideoMemory::Offset(row, 1));
  return true;
}

bool ApplyCursor(std::string_view payload, VideoMemory& video) {
  if (payload.size() != 3) return false;
  int row = static_cast<uint8_t>(payload[1]), column = static_cast<uint8_t>(payload[2]);
  if (row < 1 || row > VideoMemory::Rows || column < 1 || column > VideoMemory::Columns) return false;
  video.CursorShown = payload[0] != 0;
  video.CursorRow = row;
  video.CursorColumn = column;
  return true;
}
