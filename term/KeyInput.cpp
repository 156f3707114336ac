// Key and line input. The wait for a key runs the door's per-pass work
// (through KeyWaitClient), takes the local key before the caller's, and
// sleeps between passes until input comes or the door says a pass could
// show something new, so an idle caller costs one wake-up a minute.
#include "term/KeyInput.h"

namespace {

constexpr std::string_view kErasePrevious = "\b \b";
constexpr std::string_view kLineEnd = "\r\n";
constexpr char kCr = '\r', kLf = '\n';

// Bound on one drain, so that a caller's endless stream cannot hold us here;
// whatever is left is dropped by the next drain.
constexpr size_t kMaxDrain = 65536;

}  // namespace

KeyInput::KeyInput(Platform& platform, CharsetLine& line, ColorOutput& output, LocalScreen& screen,
                   KeyWaitClient& client)
    : platform_(platform), line_(line), output_(output), screen_(screen), client_(client) {}

Outcome<KeyPress> KeyInput::GetKey() { return WaitForKey(TypeAhead::Drop); }

Outcome<KeyPress> KeyInput::WaitForKey(TypeAhead typeAhead) {
  output_.SetColor(output_.CurrentColor.Foreground, output_.CurrentColor.Background, 0);
  screen_.PlaceCursor();
  // Only where the last drain or wait saw something is worth a read.
  InputReady where = typeAhead == TypeAhead::Drop ? DropTypeAhead() : InputReady::Both();
  client_.WaitBegins();
  for (;;) {
    if (client_.WaitPass() == Visit::Ended) return Visit::Ended;
    std::string key;
    if (!TakeKey(where, key)) {
      where = AwaitInput();
      continue;
    }
    where = InputReady::Both();
    std::optional<KeyPress> pressed = KeyOfInput(key);
    if (!pressed) continue;  // a key nobody acts on
    if (!pressed->Is(KeyPress::Kind::Function)) return *pressed;
    if (client_.FunctionKey(pressed->Number()) == Visit::Ended) return Visit::Ended;
  }
}

Outcome<std::string> KeyInput::InputLine(std::string_view prompt) {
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
    Outcome<KeyPress> key = WaitForKey(TypeAhead::Keep);
    if (!key) return Visit::Ended;
    if (key->Is(KeyPress::Kind::Backspace)) {
      if (line.empty()) continue;
      line.pop_back();
      output_.WritePiece(kErasePrevious);
    } else if (key->Is(KeyPress::Kind::Enter)) {
      output_.WritePiece(kLineEnd);
      return line;
    } else if (line.size() < MaxLineLength) {
      const char c = key->Char();
      output_.WritePiece({&c, 1});
      line += c;
    }
  }
}

std::string KeyInput::DrainInput() {
  std::string text = line_.TakeWaiting(kMaxDrain);
  if (!text.empty()) afterCr_ = text.back() == kCr;
  // A sequence cut by the drain leaves no key behind.
  const int64_t now = platform_.GetClock().SteadyMilliseconds();
  for (char byte : text) static_cast<void>(escapes_.Swallows(static_cast<uint8_t>(byte), now));
  return text;
}

// Until input comes or a pass could show something new. An end found by a
// look, or a pass due at once, gets no sleep.
InputReady KeyInput::AwaitInput() {
  if (client_.LineFoundLost()) return InputReady::Both();
  int milliseconds = client_.MillisecondsToNextChange();
  return milliseconds > 0 ? platform_.WaitForInput(milliseconds) : InputReady{};
}

// The drain read the line until it was empty: no key can be there before
// the next wait wakes for one. The keyboard drops one key only.
InputReady KeyInput::DropTypeAhead() {
  DropLocalKey();
  return {.Line = DrainInput().size() >= kMaxDrain, .Keyboard = true};
}

void KeyInput::DropLocalKey() {
  std::string key;
  platform_.GetConsole().ReadKey(key);
}

// The local keyboard first: the sysop's key wins over the caller's.
bool KeyInput::TakeKey(InputReady where, std::string& key) {
  return (where.Keyboard && platform_.GetConsole().ReadKey(key)) || (where.Line && TakeLineKey(key));
}

// A raw client (netcat and the like) ends a line with a lone LF: that is
// Enter too, and the LF of CR LF is part of the CR's Enter. The bytes of
// the caller's arrow and function keys are no keys.
bool KeyInput::TakeLineKey(std::string& key) {
  const int64_t now = platform_.GetClock().SteadyMilliseconds();
  while (line_.CharWaiting() != 0) {
    const auto byte = static_cast<char>(line_.ReadChar());
    const bool endOfCrLf = byte == kLf && afterCr_;
    afterCr_ = byte == kCr;
    if (endOfCrLf || escapes_.Swallows(static_cast<uint8_t>(byte), now)) continue;
    key.assign(1, byte == kLf ? kCr : byte);
    return true;
  }
  return false;
}
