#pragma once
// A small ANSI terminal emulator writing into the local video memory,
// confined to a window so that row 25 stays free for the status line.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/EscapeParser.h"
#include "platform/VideoMemory.h"

// What the emulator needs from outside: the caller's line for the
// cursor-position report, and the console's speaker.
class LocalScreenHost {
 public:
  virtual ~LocalScreenHost() = default;
  virtual void SendToCaller(std::string_view bytes) = 0;
  virtual void Tone(int hertz, int milliseconds) = 0;
};

// Screen coordinates, counted from 1.
struct ScreenPosition {
  int16_t Row = 1;
  int16_t Column = 1;
};

// The rectangle that output, clearing and scrolling stay in.
struct ScreenWindow {
  int16_t Top = 1, Left = 1, Bottom = VideoMemory::Rows, Right = VideoMemory::Columns;
};

class LocalScreen : private EscapeSequenceHandler {
 public:
  static constexpr int MaxParams = 11;
  static constexpr std::array<uint8_t, 8> AnsiToPcColor{0, 4, 2, 6, 1, 5, 3, 7};

  LocalScreen(VideoMemory& video, LocalScreenHost& host);

  // Start-up preparation: Attribute 7, no sequence begun, cursor hidden, the
  // adapter as the video memory tells it, window rows 1-24.
  void Prepare();

  void LocalWrite(std::string_view text);
  // Whether a byte outside a sequence is drawn (not acted on as a control).
  static bool IsGlyph(uint8_t byte);
  void LocalPutChar(uint8_t byte);
  void ClearWindow();
  void ScrollWindow();
  void PlaceCursor();
  // The window on the one video page; a left edge of -1 is the whole
  // screen, and a window off the screen is refused (the last one stays).
  void SetWindow(int left, int top, int right, int bottom);
  void ReportCursor(int column, int row);

  // The local cursor, where the hardware cursor goes back after row 25.
  ScreenPosition Cursor() const { return cursor_; }

  // The attribute of written, cleared and scrolled cells; the exit sets it
  // directly.
  void SetAttribute(uint8_t attribute) { attribute_ = attribute; }
  uint8_t Attribute() const { return attribute_; }

  // The hardware cursor shows at the local cursor only while a line is
  // typed; it follows from the next move or write on.
  bool CursorVisible() const { return cursorVisible_; }
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }

 private:
  // A control sequence's parameters, read by this screen's own rules.
  struct Sequence {
    std::array<int16_t, MaxParams> Params{};
    int16_t ParamCount = 0;
    int16_t NumberValue = 0;
    bool NumberPresent = false;
  };

  // What the parser hands on.
  void Print(uint8_t byte) override;
  void Execute(uint8_t control) override;
  void Dispatch(const EscapeSequence& sequence) override;
  void ControlSequence(std::string_view params, std::string_view intermediates, uint8_t final);
  size_t ReadParams(std::string_view bytes);
  int16_t StoreParam();
  int16_t ParamOrOne(int index) const;

  // One function per sequence.
  void CursorPosition();          // H, f
  void CursorUp();                // A
  void CursorDown();              // B
  void CursorForward();           // C
  void CursorBackward();          // D
  void SaveCursor();              // s
  void RestoreCursor();           // u
  void EraseToEndOfLine();        // K
  void SelectGraphicRendition();  // m
  void ApplyRendition(int16_t value);

  // Plain bytes.
  void NormalByte(uint8_t byte);
  void PutGlyph(uint8_t byte);
  void PutGlyphs(std::string_view glyphs);
  void CarriageReturn();
  void LineFeed();
  void Backspace();
  void Tab();
  void NextRow();
  void MoveCursor(int row, int column);

  // Where the next glyph goes in the video memory.
  int32_t WriteOffset() const;
  // The one narrow point for single cells; ignores offsets off the buffer.
  void StoreCell(int32_t offset, uint8_t character);
  void StoreCells(int32_t offset, std::string_view characters);

  VideoMemory& video_;
  LocalScreenHost& host_;
  uint8_t attribute_ = 7;
  ScreenPosition cursor_;
  ScreenPosition saved_;
  ScreenWindow window_;
  int16_t rowStride_ = VideoMemory::RowStride;
  bool monoDisplay_ = false;  // bright, blink and reverse, but no colours
  bool cursorVisible_ = false;
  Sequence sequence_;
  EscapeParser parser_{C1::Text};  // CP437: 0x80 to 0x9F are glyphs
};
