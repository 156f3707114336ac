// The host game's colour codes: a backtick and one code character.
#include "term/HostCodes.h"

#include <optional>
#include <string_view>

namespace {

constexpr char kBacktick = '`';

// Code characters "1" to "9", "0", "!" to "%" select PC colours 1 to 15.
constexpr std::string_view kCodeCharacters = "1234567890!@#$%";

std::optional<int16_t> CodeColor(char code) {
  size_t at = kCodeCharacters.find(code);
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<int16_t>(at + 1);
}

// Each code becomes what `sequence` gives for its colour. A backtick that
// ends the text has no code character and is dropped.
template <typename Sequence>
std::string ReplaceCodes(std::string_view text, Sequence sequence) {
  std::string converted;
  size_t copyFrom = 0;
  int16_t color = 0;  // an unknown code repeats the previous colour, black at first
  size_t tick = text.find(kBacktick);
  while (tick != std::string_view::npos) {
    if (tick > copyFrom) converted.append(text, copyFrom, tick - copyFrom);
    if (tick + 1 >= text.size()) {
      copyFrom = text.size();
      break;
    }
    color = CodeColor(text[tick + 1]).value_or(color);
    converted += sequence(color);
    copyFrom = tick + 2;
    // The code character itself may start the next code ("``").
    tick = text.find(kBacktick, tick + 1);
  }
  if (copyFrom < text.size()) converted.append(text, copyFrom);
  return converted;
}

}  // namespace

void ConvertHostCodes(ColorOutput& output, int16_t ansiMode, std::string& text) {
  if (text.find(kBacktick) == std::string::npos) return;
  if (ansiMode != 1) {
    text = WithoutHostCodes(text);
    return;
  }
  const ColorTriple saved = output.CurrentColor;
  std::string converted =
      ReplaceCodes(text, [&](int16_t color) { return output.BuildColorSequence(color, 0, 0); });
  converted += output.BuildColorSequence(saved.Foreground, saved.Background, saved.Blink);
  text = std::move(converted);
}

std::string WithoutHostCodes(std::string_view text) {
  return ReplaceCodes(text, [](int16_t) { return std::string(); });
}
