#include "term/ChatScreen.h"

#include "term/ScreenCopy.h"

namespace {

// CP437 box drawing.
constexpr char kDoubleTopLeft = '\xC9';      // BOX DRAWINGS DOUBLE DOWN AND RIGHT
constexpr char kDoubleTopRight = '\xBB';     // BOX DRAWINGS DOUBLE DOWN AND LEFT
constexpr char kDoubleBottomLeft = '\xC8';   // BOX DRAWINGS DOUBLE UP AND RIGHT
constexpr char kDoubleBottomRight = '\xBC';  // BOX DRAWINGS DOUBLE UP AND LEFT
constexpr char kDoubleHorizontal = '\xCD';   // BOX DRAWINGS DOUBLE HORIZONTAL
constexpr char kDoubleVertical = '\xBA';     // BOX DRAWINGS DOUBLE VERTICAL
constexpr char kTeeRight = '\xC7';           // BOX DRAWINGS VERTICAL DOUBLE AND RIGHT SINGLE
constexpr char kTeeLeft = '\xB6';            // BOX DRAWINGS VERTICAL DOUBLE AND LEFT SINGLE
constexpr char kSingleHorizontal = '\xC4';   // BOX DRAWINGS LIGHT HORIZONTAL

constexpr int kLeftColumn = 2;
constexpr size_t kInside = 76;  // between the two borders
constexpr int kSeparatorRow = ChatScreen::TopRow + ChatScreen::LinesShown + 1;
constexpr int kSysOpRow = kSeparatorRow + 1, kCallerRow = kSeparatorRow + 2;
static_assert(kCallerRow + 1 == ChatScreen::BottomRow);

constexpr uint8_t kFrameAttribute = 0x1E;  // yellow on blue
constexpr uint8_t kTextAttribute = 0x1F;   // white on blue

constexpr std::string_view kTitle = " Chat with the SysOp - your time is paused ";
constexpr std::string_view kHint = " Enter sends a line; the SysOp ends the chat ";

constexpr char kEnter = '\r', kBackspace = '\b', kDelete = '\x7f';

std::string_view Label(ChatSide side) { return side == ChatSide::SysOp ? "SysOp" : "You"; }

// A border line with `text` in its middle.
std::string Border(char fill, std::string_view text) {
  std::string line(kInside, fill);
  line.replace((kInside - text.size()) / 2, text.size(), text);
  return line;
}

}  // namespace

void ChatScreen::Open() {
  DrawFrame();
  DrawSaid();
  DrawTyping(ChatSide::SysOp);
  DrawTyping(ChatSide::Caller);
}

void ChatScreen::Key(ChatSide side, std::string_view key) {
  if (key.size() != 1) return;  // an extended key
  std::string& typing = Typing(side);
  const char c = key[0];
  if (c == kEnter) {
    if (typing.empty()) return;
    said_.push_back(std::string(Label(side)) + ": " + typing);
    if (said_.size() > LinesShown) said_.pop_front();
    typing.clear();
    DrawSaid();
  } else if (c == kBackspace || c == kDelete) {
    if (typing.empty()) return;
    typing.pop_back();
  } else if (c >= ' ' && c <= '~' && typing.size() < MaxLine) {
    typing += c;
  } else {
    return;
  }
  DrawTyping(side);
}

void ChatScreen::DrawFrame() {
  output_.WritePiece(CursorTo(TopRow, kLeftColumn) + AttributeSequence(kFrameAttribute) + kDoubleTopLeft +
                     Border(kDoubleHorizontal, kTitle) + kDoubleTopRight);
  output_.WritePiece(CursorTo(kSeparatorRow, kLeftColumn) + kTeeRight + std::string(kInside, kSingleHorizontal) +
                     kTeeLeft);
  output_.WritePiece(CursorTo(BottomRow, kLeftColumn) + kDoubleBottomLeft + Border(kDoubleHorizontal, kHint) +
                     kDoubleBottomRight);
}

void ChatScreen::DrawSaid() {
  for (int i = 0; i < LinesShown; ++i) {
    const size_t blank = LinesShown - said_.size();
    const size_t at = static_cast<size_t>(i);
    DrawRow(TopRow + 1 + i, at < blank ? std::string_view() : std::string_view(said_[at - blank]), kTextAttribute);
  }
  PlaceCaretOnCallersLine();
}

void ChatScreen::DrawTyping(ChatSide side) {
  DrawRow(side == ChatSide::SysOp ? kSysOpRow : kCallerRow, std::string(Label(side)) + "> " + Typing(side),
          kTextAttribute);
  PlaceCaretOnCallersLine();
}

// A row between the borders: a blank, the text, blanks to the border.
void ChatScreen::DrawRow(int row, std::string_view inside, uint8_t attribute) {
  std::string text = " " + std::string(inside);
  text.resize(kInside, ' ');
  output_.WritePiece(CursorTo(row, kLeftColumn) + AttributeSequence(kFrameAttribute) + kDoubleVertical +
                     AttributeSequence(attribute) + text + AttributeSequence(kFrameAttribute) + kDoubleVertical);
}

void ChatScreen::PlaceCaretOnCallersLine() {
  const int column = kLeftColumn + 2 + static_cast<int>(Label(ChatSide::Caller).size() + 2 + Typing(ChatSide::Caller).size());
  output_.WritePiece(CursorTo(kCallerRow, column));
}
