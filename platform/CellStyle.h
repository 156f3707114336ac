#pragma once
// How one cell of PC video memory looks on a curses terminal: the PC text
// attribute turned into curses colour numbers and attributes, and the
// character into the code point to show.
#include <cstdint>

struct CellStyle {
  short Foreground = 7;  // curses colour number
  short Background = 0;
  bool Bold = false;     // bright foreground where the terminal has only 8 colours
  bool Blink = false;
};

// Attribute bits 0-2 foreground, 3 bright, 4-6 background, 7 blink.
CellStyle StyleForAttribute(uint8_t attribute, bool sixteenColours);

// Colour pair for a style: pair 0 is light grey on black (the terminal's
// default pair), so the PC's usual attribute 7 needs no pair at all.
short PairForStyle(const CellStyle& style, bool sixteenColours);
// Pairs needed for every combination.
int PairsNeeded(bool sixteenColours);

// The code point to draw: control values and missing glyphs become blanks.
using GlyphTranslator = char32_t (*)(uint8_t);
char32_t GlyphForCharacter(uint8_t character, GlyphTranslator translate);
