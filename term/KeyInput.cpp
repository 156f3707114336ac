// Key and line input. The wait for a key runs the door's per-pass work
// (through KeyWaitClient), takes the local key before the caller's, and
// sleeps between passes until input comes or the clock's second changes, so
// an idle caller costs nothing and the status line still ticks.
#include "term/KeyInput.h"

#include <algorithm>

namespace {

constexpr std::string_view kEnter = "";
constexpr std::string_view kBackspace = "\b";
constexpr std::string_view kErasePrevious = "\b \b";
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kCr = '\r', kLf = '\n';

// Bound on one drain, so that a caller's endless stream cannot hold us here;
// whatever is left is dropped by the next drain.
constexpr size_t kMaxDrain = 65536;

enum class KeyKind { Plain, Enter, Backspace, Other };

KeyKind Classify(std::string_view key) {
  if (key.size() != 1) return KeyKind::Other;  // extended keys: byte 0, scan code
  auto byte = static_cast<uint8_t>(key[0]);
  if (byte >= ' ' && byte <= 'z') return KeyKind::Plain;
  if (byte == 13) return KeyKind::Enter;
  // Most terminals' Backspace key sends DEL.
  if (byte == 8 || byte == 127) return KeyKind::Backspace;
  return KeyKind::Other;
}

}  // namespace

KeyInput::KeyInput(Platform& platform, ColorOutput& output, LocalScreen& screen,
                   KeyWaitClient& client)
    : platform_(platform), output_(output), screen_(screen), client_(client) {}

std::optional<std::string> KeyInput::GetKey() { return WaitForKey(TypeAhead::Drop); }

std::optional<std::string> KeyInput::WaitForKey(TypeAhead typeAhead) {
  output_.SetColor(output_.CurrentColor.Foreground, output_.CurrentColor.Background, 0);
  screen_.PlaceCursor();
  if (typeAhead == TypeAhead::Drop) DropTypeAhead();
  client_.WaitBegins();
  for (;;) {
    if (!client_.WaitPass()) return std::nullopt;
    std::string key;
    if (!TakeKey(key)) {
      if (!client_.EndPending()) platform_.WaitForInput(MillisecondsToNextSecond());
      continue;
    }
    switch (Classify(key)) {
      case KeyKind::Plain: return key;
      case KeyKind::Enter: return std::string(kEnter);
      case KeyKind::Backspace: return std::string(kBackspace);
      case KeyKind::Other:
        if (!client_.OtherKey(key)) return std::nullopt;
        break;
    }
  }
}

std::optional<std::string> KeyInput::InputLine(std::string_view prompt) {
  std::string line;
  DrainInput();
  screen_.SetCursorVisible(true);
  struct HideCursorAtEnd {
    LocalScreen& screen;
    ~HideCursorAtEnd() { screen.SetCursorVisible(false); }
  } hideAtEnd{screen_};
  DropLocalKey();
  const ColorTriple color = output_.CurrentColor;
  output_.PrintInColor(color.Foreground, color.Background, color.Blink, prompt, LineEnd::None);
  // Type-ahead went before the prompt; keys that come together after it
  // (a paste, a line-mode terminal, a slow link) are all the line's.
  for (;;) {
    std::optional<std::string> key = WaitForKey(TypeAhead::Keep);
    if (!key) return std::nullopt;
    if (key == kBackspace) {
      if (line.empty()) continue;
      line.pop_back();
      output_.WritePiece(kErasePrevious);
    } else if (key == kEnter) {
      output_.WritePiece(kLineEnd);
      return line;
    } else if (line.size() < MaxLineLength) {
      output_.WritePiece(*key);
      line += *key;
    }
  }
}

std::string KeyInput::DrainInput() {
  std::string text = platform_.GetLine().TakeWaiting(kMaxDrain);
  if (!text.empty()) afterCr_ = text.back() == kCr;
  return text;
}

void KeyInput::DropTypeAhead() {
  DropLocalKey();
  DrainInput();
}

void KeyInput::DropLocalKey() {
  std::string key;
  platform_.GetConsole().ReadKey(key);
}

// The local keyboard first: the sysop's key wins over the caller's.
bool KeyInput::TakeKey(std::string& key) {
  return platform_.GetConsole().ReadKey(key) || TakeLineKey(key);
}

// A raw client (netcat and the like) ends a line with a lone LF: that is
// Enter too, and the LF of CR LF is part of the CR's Enter.
bool KeyInput::TakeLineKey(std::string& key) {
  Line& line = platform_.GetLine();
  while (line.CharWaiting() != 0) {
    const auto byte = static_cast<char>(line.ReadChar());
    const bool endOfCrLf = byte == kLf && afterCr_;
    afterCr_ = byte == kCr;
    if (endOfCrLf) continue;
    key.assign(1, byte == kLf ? kCr : byte);
    return true;
  }
  return false;
}

// Wakes in time for the next change of the clock's second, when the status
// line and the time limits may have something new to say.
int KeyInput::MillisecondsToNextSecond() {
  int millisecond = platform_.GetClock().Now().Millisecond;
  return std::max(1, 1000 - millisecond);
}
