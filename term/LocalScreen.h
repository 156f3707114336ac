#pragma once
// A small ANSI terminal emulator writing into the local video memory,
// confined to a window so that row 25 stays free for the status line.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/VideoMemory.h"

// What the emulator needs from outside: the caller's line for the
// cursor-position report, and the console's speaker.
class LocalScreenHost {
 public:
  virtual ~LocalScreenHost() = default;
  virtual void SendToCaller(std::string_view bytes) = 0;
  virtual void Tone(int hertz, int milliseconds) = 0;
};

class LocalScreen {
 public:
  static constexpr int MaxParams = 11;

  LocalScreen(VideoMemory& video, LocalScreenHost& host);

  // Start-up preparation: Attribute 7, state 0, cursor hidden, colour
  // adapter, window rows 1-24.
  void Prepare();

  void LocalWrite(std::string_view text);
  void LocalPutChar(uint8_t byte);
  void ClearWindow();
  void ScrollWindow();
  void PlaceCursor();
  void SetWindow(int page, int left, int top, int right, int bottom);
  void ReportCursor(int column, int row);

  // State, named as the emulator describes it; public for the status line
  // and for tests.
  int16_t Attribute = 7;
  int16_t CursorRow = 1, CursorColumn = 1;
  int16_t WindowTop = 1, WindowLeft = 1, WindowBottom = 25, WindowRight = 80;
  int16_t SavedRow = 1, SavedColumn = 1;
  int32_t WriteOffset = 0;
  int16_t RowStride = 160;
  int32_t PageOffset = 0;
  int16_t MonoDisplay = 0;
  int16_t CursorVisible = 0;
  int16_t EscapeState = 0;
  std::array<int16_t, MaxParams> Params{};
  int16_t ParamCount = 0;
  int16_t NumberValue = 0;
  bool NumberPresent = false;
  static constexpr std::array<uint8_t, 8> AnsiToPcColor{0, 4, 2, 6, 1, 5, 3, 7};

  VideoMemory& Video() { return video_; }

 private:
  // The three parser states.
  void NormalByte(uint8_t byte);
  void AfterEscape(uint8_t byte);
  void InSequence(uint8_t byte);
  void SequenceDigit(uint8_t byte);
  void StartSequence();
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
  void PutGlyph(uint8_t byte);
  void CarriageReturn();
  void LineFeed();
  void Backspace();
  void Tab();
  void NextRow();
  void MoveCursor(int row, int column);
  void FollowWithHardwareCursor();

  // The one narrow point into video memory; ignores offsets off the buffer.
  void StoreCell(int32_t offset, uint8_t character, uint8_t attribute);
  uint8_t CellAttribute() const { return static_cast<uint8_t>(Attribute); }

  VideoMemory& video_;
  LocalScreenHost& host_;
};
