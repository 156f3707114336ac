#include "platform/CellStyle.h"

namespace {

// PC palette order (black, blue, green, cyan, red, magenta, brown, grey) to
// curses' (black, red, green, yellow, blue, magenta, cyan, white).
constexpr short kPcToCurses[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr short kDefaultIndex = 7;  // light grey on black

short ColourCount(bool sixteenColours) { return sixteenColours ? 16 : 8; }

}  // namespace

CellStyle StyleForAttribute(uint8_t attribute, bool sixteenColours) {
  CellStyle style;
  bool bright = attribute & 0x08;
  style.Foreground = kPcToCurses[attribute & 0x07];
  if (bright && sixteenColours) style.Foreground += 8;
  style.Bold = bright && !sixteenColours;
  style.Background = kPcToCurses[(attribute >> 4) & 0x07];
  style.Blink = attribute & 0x80;
  return style;
}

short PairForStyle(const CellStyle& style, bool sixteenColours) {
  short index = static_cast<short>(style.Background * ColourCount(sixteenColours) + style.Foreground);
  // Swap with the index of light grey on black, which takes pair 0.
  if (index == kDefaultIndex) return 0;
  if (index == 0) return kDefaultIndex;
  return index;
}

int PairsNeeded(bool sixteenColours) { return 8 * ColourCount(sixteenColours); }

char32_t GlyphForCharacter(uint8_t character, GlyphTranslator translate) {
  char32_t glyph = translate ? translate(character)
                             : (character >= 0x20 && character < 0x7F ? character : U'?');
  if (glyph < 0x20 || glyph == 0x7F || (glyph >= 0x80 && glyph < 0xA0)) return U' ';
  return glyph;
}
