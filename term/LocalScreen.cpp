// The local ANSI screen: a byte-at-a-time parser over the cell buffer. Its
// quirks (parameters that default to 1, empty parameters skipped, giving up
// at 199, the wrap right after the last column) are kept on purpose: the
// sysop must see what the door always showed.
#include "term/LocalScreen.h"

#include <algorithm>
#include <string>

namespace {

enum ParserState : int16_t { Normal = 0, AfterEsc = 1, InControlSequence = 2 };

// What the PC's BIOS data area says about the colour adapter in 80 x 25 text
// mode: the byte at 0040:004A and the byte at 0040:0084 plus 1.
constexpr int kScreenColumns = VideoMemory::Columns;
constexpr int kScreenRows = VideoMemory::Rows;

// A number of 199 or more with yet another digit is not a sequence we know.
constexpr int16_t kGiveUpValue = 199;
constexpr int kStoredParams = 10;

constexpr uint8_t kBlank = ' ';
constexpr int16_t kPlainAttribute = 7;
constexpr uint8_t kBrightBit = 0x08;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kForegroundBits = 0x07;
constexpr uint8_t kBackgroundBits = 0x70;

// 3140 Hz for 1.25 ticks of the 18.2 Hz PC timer.
constexpr int kBellHertz = 3140;
constexpr int kBellMilliseconds = 69;

int CellOffset(int row, int column) { return VideoMemory::Offset(row, column); }

std::string TwoDigits(int value) {
  int last = (value % 100 + 100) % 100;
  return {static_cast<char>('0' + last / 10), static_cast<char>('0' + last % 10)};
}

}  // namespace

LocalScreen::LocalScreen(VideoMemory& video, LocalScreenHost& host) : video_(video), host_(host) {}

void LocalScreen::Prepare() {
  Attribute = kPlainAttribute;
  EscapeState = Normal;
  CursorVisible = 0;
  MonoDisplay = 0;  // the stand-in is a colour adapter
  SetWindow(-1, 1, 1, kScreenColumns, kScreenRows - 1);
}

void LocalScreen::LocalWrite(std::string_view text) {
  for (char c : text) LocalPutChar(static_cast<uint8_t>(c));
}

void LocalScreen::LocalPutChar(uint8_t byte) {
  switch (EscapeState) {
    case AfterEsc: AfterEscape(byte); break;
    case InControlSequence: InSequence(byte); break;
    default: NormalByte(byte); break;
  }
}

// ---- State 0 ---------------------------------------------------------------

void LocalScreen::NormalByte(uint8_t byte) {
  switch (byte) {
    case 12: Attribute = kPlainAttribute; ClearWindow(); break;
    case 27: EscapeState = AfterEsc; break;
    case 13: CarriageReturn(); break;
    case 10: LineFeed(); break;
    case 8: Backspace(); break;
    case 9: Tab(); break;
    case 7: host_.Tone(kBellHertz, kBellMilliseconds); break;
    default: PutGlyph(byte); break;
  }
}

void LocalScreen::PutGlyph(uint8_t byte) {
  StoreCell(WriteOffset, byte, CellAttribute());
  WriteOffset += 2;
  CursorColumn += 1;
  if (CursorColumn > WindowRight) {
    // Wrap at once, not when the next byte comes.
    CursorColumn = WindowLeft;
    NextRow();
    PlaceCursor();
  } else {
    FollowWithHardwareCursor();
  }
}

void LocalScreen::CarriageReturn() {
  CursorColumn = WindowLeft;
  PlaceCursor();
}

void LocalScreen::LineFeed() {
  NextRow();
  PlaceCursor();
}

// Nothing is erased: the next byte overwrites.
void LocalScreen::Backspace() {
  if (CursorColumn <= WindowLeft) return;
  CursorColumn -= 1;
  PlaceCursor();
}

void LocalScreen::Tab() {
  CursorColumn = static_cast<int16_t>(std::min(CursorColumn / 8 * 8 + 8, int{WindowRight}));
  PlaceCursor();
}

void LocalScreen::NextRow() {
  CursorRow += 1;
  if (CursorRow > WindowBottom) {
    CursorRow = WindowBottom;
    ScrollWindow();
  }
}

// ---- State 1 ---------------------------------------------------------------

void LocalScreen::AfterEscape(uint8_t byte) {
  if (byte == '[') {
    StartSequence();
    return;
  }
  EscapeState = Normal;  // the ESC is lost, the byte is written
  NormalByte(byte);
}

void LocalScreen::StartSequence() {
  EscapeState = InControlSequence;
  NumberValue = 0;
  ParamCount = 0;
  NumberPresent = false;
  Params.fill(1);
}

// ---- State 2 ---------------------------------------------------------------

void LocalScreen::InSequence(uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    SequenceDigit(byte);
    return;
  }
  if (byte == ';') {
    StoreParam();
    return;
  }
  if (byte == '?') return;

  EscapeState = Normal;  // every other byte ends the sequence
  switch (byte) {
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
    case 'n': ReportCursor(CursorColumn, CursorRow); break;
    default: NormalByte(byte); break;  // sequence dropped, byte written
  }
}

void LocalScreen::SequenceDigit(uint8_t byte) {
  if (NumberValue >= kGiveUpValue) {
    EscapeState = Normal;
    NormalByte(byte);
    return;
  }
  NumberValue = static_cast<int16_t>(NumberValue * 10 + (byte - '0'));
  NumberPresent = true;
}

// An empty parameter is not stored: the next number takes its place. Past
// the tenth, numbers are neither stored nor cleared.
int16_t LocalScreen::StoreParam() {
  if (ParamCount < kStoredParams && NumberPresent) {
    Params[ParamCount] = NumberValue;
    ParamCount += 1;
    NumberValue = 0;
    NumberPresent = false;
  }
  return ParamOrOne(0);
}

int16_t LocalScreen::ParamOrOne(int index) const {
  return Params[index] == 0 ? int16_t{1} : Params[index];
}

// Every cursor move ends here: the window holds the cursor.
void LocalScreen::MoveCursor(int row, int column) {
  CursorRow = static_cast<int16_t>(std::clamp(row, int{WindowTop}, int{WindowBottom}));
  CursorColumn = static_cast<int16_t>(std::clamp(column, int{WindowLeft}, int{WindowRight}));
  PlaceCursor();
}

void LocalScreen::CursorPosition() {
  int row = StoreParam() + WindowTop - 1;
  MoveCursor(row, ParamOrOne(1) + WindowLeft - 1);
}

void LocalScreen::CursorUp() {
  int n = StoreParam();
  MoveCursor(CursorRow - n, CursorColumn);
}

void LocalScreen::CursorDown() {
  int n = StoreParam();
  MoveCursor(CursorRow + n, CursorColumn);
}

void LocalScreen::CursorForward() {
  int n = StoreParam();
  MoveCursor(CursorRow, CursorColumn + n);
}

void LocalScreen::CursorBackward() {
  int n = StoreParam();
  MoveCursor(CursorRow, CursorColumn - n);
}

void LocalScreen::SaveCursor() {
  SavedRow = CursorRow;
  SavedColumn = CursorColumn;
}

void LocalScreen::RestoreCursor() { MoveCursor(SavedRow, SavedColumn); }

// Any parameter is taken as "to the end of the line".
void LocalScreen::EraseToEndOfLine() {
  int32_t offset = WriteOffset;
  for (int column = CursorColumn; column <= WindowRight; ++column, offset += 2) {
    StoreCell(offset, kBlank, CellAttribute());
  }
}

void LocalScreen::SelectGraphicRendition() {
  StoreParam();
  if (ParamCount == 0) {
    Params[0] = 0;
    ParamCount = 1;
  }
  for (int i = 0; i < ParamCount; ++i) ApplyRendition(Params[i]);
}

void LocalScreen::ApplyRendition(int16_t value) {
  auto attribute = static_cast<uint8_t>(Attribute);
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
  } else if (value >= 30 && value <= 37 && MonoDisplay != 1) {
    attribute = (attribute & ~kForegroundBits) | AnsiToPcColor[value - 30];
  } else if (value >= 40 && value <= 47 && MonoDisplay != 1) {
    attribute = (attribute & ~kBackgroundBits) | (AnsiToPcColor[value - 40] << 4);
  }
  Attribute = attribute;
}

// ---- Window and cursor -----------------------------------------------------

void LocalScreen::ClearWindow() {
  for (int row = WindowTop; row <= WindowBottom; ++row) {
    for (int column = WindowLeft; column <= WindowRight; ++column) {
      StoreCell(CellOffset(row, column) + PageOffset, kBlank, CellAttribute());
    }
  }
  CursorRow = WindowTop;
  CursorColumn = WindowLeft;
  PlaceCursor();
}

void LocalScreen::ScrollWindow() {
  auto& bytes = video_.Bytes;
  for (int row = WindowTop; row < WindowBottom; ++row) {
    for (int column = WindowLeft; column <= WindowRight; ++column) {
      int32_t from = CellOffset(row + 1, column) + PageOffset;
      StoreCell(CellOffset(row, column) + PageOffset, bytes[from], bytes[from + 1]);
    }
  }
  for (int column = WindowLeft; column <= WindowRight; ++column) {
    StoreCell(CellOffset(WindowBottom, column) + PageOffset, kBlank, CellAttribute());
  }
}

void LocalScreen::PlaceCursor() {
  WriteOffset = (CursorRow - 1) * RowStride + (CursorColumn - 1) * 2 + PageOffset;
  FollowWithHardwareCursor();
}

void LocalScreen::FollowWithHardwareCursor() {
  video_.CursorShown = CursorVisible == 1;
  if (!video_.CursorShown) return;
  video_.CursorRow = CursorRow;
  video_.CursorColumn = CursorColumn;
}

void LocalScreen::SetWindow(int page, int left, int top, int right, int bottom) {
  (void)page;     // the stand-in has page 0 only, whichever page is named
  PageOffset = 0;
  if (left == -1) {
    WindowLeft = 1;
    WindowTop = 1;
    WindowRight = kScreenColumns;
    WindowBottom = kScreenRows;
  } else if (left >= 1 && top >= 1 && right >= left && bottom >= top && right <= kScreenColumns &&
             bottom <= kScreenRows) {
    // Also refused: a left or top edge off the screen, which would write
    // outside video memory.
    WindowLeft = static_cast<int16_t>(left);
    WindowTop = static_cast<int16_t>(top);
    WindowRight = static_cast<int16_t>(right);
    WindowBottom = static_cast<int16_t>(bottom);
  }
  RowStride = static_cast<int16_t>(2 * WindowRight);
  CursorRow = SavedRow = WindowTop;
  CursorColumn = SavedColumn = WindowLeft;
  PlaceCursor();
}

void LocalScreen::ReportCursor(int column, int row) {
  host_.SendToCaller("\x1b[" + TwoDigits(row) + ";" + TwoDigits(column) + "R");
}

void LocalScreen::StoreCell(int32_t offset, uint8_t character, uint8_t attribute) {
  if (offset < 0 || offset + 1 >= static_cast<int32_t>(video_.Bytes.size())) return;
  video_.Bytes[offset] = character;
  video_.Bytes[offset + 1] = attribute;
}
