// The local ANSI screen over the cell buffer: the escape parser says where a
// sequence ends, the screen what it does. Its quirks (parameters that
// default to 1, empty parameters skipped, giving up at 199, the wrap right
// after the last column) are kept on purpose: the sysop must see what the
// door always showed.
#include "term/LocalScreen.h"

#include <algorithm>
#include <string>

namespace {

// What the PC's BIOS data area says about the colour adapter in 80 x 25 text
// mode: the byte at 0040:004A and the byte at 0040:0084 plus 1.
constexpr int kScreenColumns = VideoMemory::Columns;
constexpr int kScreenRows = VideoMemory::Rows;

// A number of 199 or more with yet another digit is not a sequence we know.
constexpr int16_t kGiveUpValue = 199;
constexpr int kStoredParams = 10;

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kPlainAttribute = 7;
constexpr uint8_t kBrightBit = 0x08;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kForegroundBits = 0x07;
constexpr uint8_t kBackgroundBits = 0x70;

// 3140 Hz for 1.25 ticks of the 18.2 Hz PC timer.
constexpr int kBellHertz = 3140;
constexpr int kBellMilliseconds = 69;

// The stand-in has page 0 only, whichever page is named.
constexpr int32_t kPageOffset = 0;

std::string TwoDigits(int value) {
  int last = (value % 100 + 100) % 100;
  return {static_cast<char>('0' + last / 10), static_cast<char>('0' + last % 10)};
}

}  // namespace

LocalScreen::LocalScreen(VideoMemory& video, LocalScreenHost& host) : video_(video), host_(host) {}

void LocalScreen::Prepare() {
  attribute_ = kPlainAttribute;
  parser_.Abandon();
  cursorVisible_ = false;
  monoDisplay_ = video_.Monochrome;
  SetWindow(1, 1, kScreenColumns, kScreenRows - 1);
}

// Runs of text, and control sequences that come whole in one piece (the
// colour codes), skip the parser's walk a byte at a time: what they do is the same.
void LocalScreen::LocalWrite(std::string_view text) {
  while (!text.empty()) {
    const auto glyphs = parser_.InGround()
                            ? std::find_if_not(text.begin(), text.end(), [](char c) { return IsGlyph(static_cast<uint8_t>(c)); })
                            : text.begin();
    if (glyphs != text.begin()) {
      const size_t count = static_cast<size_t>(glyphs - text.begin());
      PutGlyphs(text.substr(0, count));
      text.remove_prefix(count);
    } else if (const size_t length = parser_.InGround() ? EscapeParser::PlainControlSequence(text) : 0) {
      ControlSequence(text.substr(2, length - 3), {}, static_cast<uint8_t>(text[length - 1]));
      text.remove_prefix(length);
    } else {
      parser_.Feed(static_cast<uint8_t>(text.front()), *this);
      text.remove_prefix(1);
    }
  }
}

void LocalScreen::LocalPutChar(uint8_t byte) { parser_.Feed(byte, *this); }

// ---- Plain bytes -------------------------------------------------------------

void LocalScreen::Print(uint8_t byte) { PutGlyph(byte); }

// ESC never comes here: the parser takes it.
void LocalScreen::Execute(uint8_t control) { NormalByte(control); }

void LocalScreen::NormalByte(uint8_t byte) {
  switch (byte) {
    case 12: attribute_ = kPlainAttribute; ClearWindow(); break;
    case 13: CarriageReturn(); break;
    case 10: LineFeed(); break;
    case 8: Backspace(); break;
    case 9: Tab(); break;
    case 7: host_.Tone(kBellHertz, kBellMilliseconds); break;
    default: PutGlyph(byte); break;
  }
}

// Every byte that NormalByte does not act on is drawn: all from the blank
// on, and the control bytes other than BEL, BS, TAB, LF, FF, CR and ESC.
bool LocalScreen::IsGlyph(uint8_t byte) {
  constexpr uint32_t kActedOn = 1u << 7 | 1u << 8 | 1u << 9 | 1u << 10 | 1u << 12 | 1u << 13 | 1u << 27;
  return byte >= 32 || !((kActedOn >> byte) & 1);
}

void LocalScreen::PutGlyph(uint8_t byte) { PutGlyphs(std::string_view(reinterpret_cast<const char*>(&byte), 1)); }

// A run of text: along the row to the window's right edge, wrap, and on;
// the hardware cursor is placed once, after the last glyph.
void LocalScreen::PutGlyphs(std::string_view glyphs) {
  while (!glyphs.empty()) {
    const std::string_view row = glyphs.substr(0, static_cast<size_t>(std::max(1, window_.Right - cursor_.Column + 1)));
    StoreCells(WriteOffset(), row);
    cursor_.Column = static_cast<int16_t>(cursor_.Column + row.size());
    glyphs.remove_prefix(row.size());
    if (cursor_.Column > window_.Right) {
      // Wrap at once, not when the next byte comes.
      cursor_.Column = window_.Left;
      NextRow();
    }
  }
  PlaceCursor();
}

void LocalScreen::CarriageReturn() {
  cursor_.Column = window_.Left;
  PlaceCursor();
}

void LocalScreen::LineFeed() {
  NextRow();
  PlaceCursor();
}

// Nothing is erased: the next byte overwrites.
void LocalScreen::Backspace() {
  if (cursor_.Column <= window_.Left) return;
  cursor_.Column -= 1;
  PlaceCursor();
}

void LocalScreen::Tab() {
  cursor_.Column = static_cast<int16_t>(std::min(cursor_.Column / 8 * 8 + 8, int{window_.Right}));
  PlaceCursor();
}

void LocalScreen::NextRow() {
  cursor_.Row += 1;
  if (cursor_.Row > window_.Bottom) {
    cursor_.Row = window_.Bottom;
    ScrollWindow();
  }
}

// ---- Finished sequences ----------------------------------------------------

// After ESC only "[" begins a sequence the screen knows: the ESC is lost
// and the rest is written.
void LocalScreen::Dispatch(const EscapeSequence& sequence) {
  if (sequence.What() == EscapeSequence::Kind::Csi)
    return ControlSequence(sequence.ParamBytes(), sequence.Intermediates(), sequence.Final());
  std::string text(sequence.Intermediates());
  text += static_cast<char>(sequence.Final());
  PutGlyphs(text);
}

void LocalScreen::ControlSequence(std::string_view params, std::string_view intermediates, uint8_t final) {
  const size_t read = ReadParams(params);
  if (read < params.size() || !intermediates.empty()) {
    // Given up where the screen's rules stopped: the rest is text.
    std::string text(params.substr(read));
    text += intermediates;
    text += static_cast<char>(final);
    PutGlyphs(text);
    return;
  }
  switch (final) {
    case 'h': break;  // modes are not ours to set
    case 'H':
    case 'f': CursorPosition(); break;
    case 'A': CursorUp(); break;
    case 'B': CursorDown(); break;
    case 'C': CursorForward(); break;
    case 'D': CursorBackward(); break;
    case 's': SaveCursor(); break;
    case 'u': RestoreCursor(); break;
    case 'J': ClearWindow(); break;
    case 'K': EraseToEndOfLine(); break;
    case 'm': SelectGraphicRendition(); break;
    case 'n': ReportCursor(cursor_.Column, cursor_.Row); break;
    default: PutGlyph(final); break;  // sequence dropped, final written
  }
}

// The parameter bytes by this screen's rules: "?" is skipped wherever it
// stands, and a number of 199 or more with yet another digit, or any other
// marker, gives up. Returns how many bytes were read before giving up.
size_t LocalScreen::ReadParams(std::string_view bytes) {
  Sequence& s = sequence_;
  s = Sequence{};
  s.Params.fill(1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char byte = bytes[i];
    if (byte >= '0' && byte <= '9') {
      if (s.NumberValue >= kGiveUpValue) return i;
      s.NumberValue = static_cast<int16_t>(s.NumberValue * 10 + (byte - '0'));
      s.NumberPresent = true;
    } else if (byte == ';') {
      StoreParam();
    } else if (byte != '?') {
      return i;
    }
  }
  return bytes.size();
}

// An empty parameter is not stored: the next number takes its place. Past
// the tenth, numbers are neither stored nor cleared.
int16_t LocalScreen::StoreParam() {
  Sequence& s = sequence_;
  if (s.ParamCount < kStoredParams && s.NumberPresent) {
    s.Params[s.ParamCount] = s.NumberValue;
    s.ParamCount += 1;
    s.NumberValue = 0;
    s.NumberPresent = false;
  }
  return ParamOrOne(0);
}

int16_t LocalScreen::ParamOrOne(int index) const {
  int16_t value = sequence_.Params[index];
  return value == 0 ? int16_t{1} : value;
}

// Every cursor move ends here: the window holds the cursor.
void LocalScreen::MoveCursor(int row, int column) {
  cursor_.Row = static_cast<int16_t>(std::clamp(row, int{window_.Top}, int{window_.Bottom}));
  cursor_.Column = static_cast<int16_t>(std::clamp(column, int{window_.Left}, int{window_.Right}));
  PlaceCursor();
}

void LocalScreen::CursorPosition() {
  int row = StoreParam() + window_.Top - 1;
  MoveCursor(row, ParamOrOne(1) + window_.Left - 1);
}

void LocalScreen::CursorUp() {
  int n = StoreParam();
  MoveCursor(cursor_.Row - n, cursor_.Column);
}

void LocalScreen::CursorDown() {
  int n = StoreParam();
  MoveCursor(cursor_.Row + n, cursor_.Column);
}

void LocalScreen::CursorForward() {
  int n = StoreParam();
  MoveCursor(cursor_.Row, cursor_.Column + n);
}

void LocalScreen::CursorBackward() {
  int n = StoreParam();
  MoveCursor(cursor_.Row, cursor_.Column - n);
}

void LocalScreen::SaveCursor() { saved_ = cursor_; }

void LocalScreen::RestoreCursor() { MoveCursor(saved_.Row, saved_.Column); }

// Any parameter is taken as "to the end of the line".
void LocalScreen::EraseToEndOfLine() {
  int32_t offset = WriteOffset();
  for (int column = cursor_.Column; column <= window_.Right; ++column, offset += 2) StoreCell(offset, kBlank);
}

void LocalScreen::SelectGraphicRendition() {
  StoreParam();
  Sequence& s = sequence_;
  if (s.ParamCount == 0) {
    s.Params[0] = 0;
    s.ParamCount = 1;
  }
  for (int i = 0; i < s.ParamCount; ++i) ApplyRendition(s.Params[i]);
}

void LocalScreen::ApplyRendition(int16_t value) {
  uint8_t attribute = attribute_;
  if (value == 0) {
    attribute = kPlainAttribute;
  } else if (value == 1) {
    attribute |= kBrightBit;
  } else if (value == 5) {
    attribute |= kBlinkBit;
  } else if (value == 7) {
    uint8_t foreground = attribute & kForegroundBits;
    uint8_t background = (attribute & kBackgroundBits) >> 4;
    attribute = (attribute & (kBrightBit | kBlinkBit)) | (foreground << 4) | background;
  } else if (value >= 30 && value <= 37 && !monoDisplay_) {
    attribute = (attribute & ~kForegroundBits) | AnsiToPcColor[value - 30];
  } else if (value >= 40 && value <= 47 && !monoDisplay_) {
    attribute = (attribute & ~kBackgroundBits) | (AnsiToPcColor[value - 40] << 4);
  }
  attribute_ = attribute;
}

// ---- Window and cursor -----------------------------------------------------

// Whole rows at a time: a menu redraw clears the window every time.
void LocalScreen::ClearWindow() {
  for (int row = window_.Top; row <= window_.Bottom; ++row)
    video_.FillRow(row, window_.Left, window_.Right, kBlank, attribute_);
  cursor_ = {window_.Top, window_.Left};
  PlaceCursor();
}

void LocalScreen::ScrollWindow() {
  for (int row = window_.Top; row < window_.Bottom; ++row)
    video_.CopyRow(row + 1, row, window_.Left, window_.Right);
  video_.FillRow(window_.Bottom, window_.Left, window_.Right, kBlank, attribute_);
}

// The cell a glyph goes to. The stride is twice the window's right edge, as
// the door always took it: in a window narrower than the screen, glyphs land
// where the sysop always saw them, not under the cursor. Whatever the
// window, StoreCell keeps them inside video memory.
int32_t LocalScreen::WriteOffset() const {
  return (cursor_.Row - 1) * rowStride_ + (cursor_.Column - 1) * 2 + kPageOffset;
}

// The hardware cursor follows the local one only while it is shown.
void LocalScreen::PlaceCursor() {
  video_.CursorShown = cursorVisible_;
  if (!video_.CursorShown) return;
  video_.CursorRow = cursor_.Row;
  video_.CursorColumn = cursor_.Column;
}

void LocalScreen::SetWindow(int left, int top, int right, int bottom) {
  if (left == -1) {
    window_ = ScreenWindow{};
  } else if (left >= 1 && top >= 1 && right >= left && bottom >= top && right <= kScreenColumns &&
             bottom <= kScreenRows) {
    // Also refused: a left or top edge off the screen, which would write
    // outside video memory.
    window_ = {.Top = static_cast<int16_t>(top),
               .Left = static_cast<int16_t>(left),
               .Bottom = static_cast<int16_t>(bottom),
               .Right = static_cast<int16_t>(right)};
  }
  rowStride_ = static_cast<int16_t>(2 * window_.Right);
  cursor_ = saved_ = {window_.Top, window_.Left};
  PlaceCursor();
}

void LocalScreen::ReportCursor(int column, int row) {
  host_.SendToCaller("\x1b[" + TwoDigits(row) + ";" + TwoDigits(column) + "R");
}

// Cells side by side from `offset`: those on the buffer in one plain pass.
void LocalScreen::StoreCells(int32_t offset, std::string_view characters) {
  const int32_t end = offset + 2 * static_cast<int32_t>(characters.size());
  if (offset < 0 || end > static_cast<int32_t>(video_.Bytes.size())) {
    for (char c : characters) StoreCell(offset, static_cast<uint8_t>(c)), offset += 2;
    return;
  }
  uint8_t* cell = video_.Bytes.data() + offset;
  const uint8_t attribute = attribute_;
  for (char c : characters) {
    *cell++ = static_cast<uint8_t>(c);
    *cell++ = attribute;
  }
}

void LocalScreen::StoreCell(int32_t offset, uint8_t character) {
  if (offset < 0 || offset + 1 >= static_cast<int32_t>(video_.Bytes.size())) return;
  video_.Bytes[offset] = character;
  video_.Bytes[offset + 1] = attribute_;
}
