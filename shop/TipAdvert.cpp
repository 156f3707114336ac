/*
 * Builds the text of the tip screen: two banners of large letters and the advert below them.
 * Banner calls BannerRow once for each of the five glyph rows, which first lays the letters out as
 * a pattern of strokes and then replaces each stroke with its characters and colour codes. Widths
 * are measured on the pattern, before colour codes are added, so the codes never disturb the
 * alignment.
 */
#include "shop/TipAdvert.h"

#include <array>
#include <string_view>

namespace {

// Glyph rows: '>' is one stroke's shading, the three CP437 shades light to
// dark (3 columns); '#' is a full block; a blank is a blank.
using Glyph = std::array<std::string_view, 5>;
// Rows may be shorter than the letter is wide, as BannerRow fills the gap: the first row here is 3
// + 6 = 9 columns, the second only 4.
constexpr Glyph kC{">######", ">#", ">#", ">#", ">######"};
constexpr Glyph kA{">######", "># >#", ">######", "># >#", "># >#"};
constexpr Glyph kS{">######", ">#", ">######", "     >#", ">######"};
constexpr Glyph kT{">######", "  >#", "  >#", "  >#", "  >#"};
constexpr Glyph kL{">#", ">#", ">#", ">#", ">######"};
constexpr Glyph kE{">######", ">#", ">####", ">#", ">######"};
constexpr Glyph kB{">#####", "># >#", ">#####", "># >#", ">#####"};
// A narrower S, so that BBS fits its 51 columns.
constexpr Glyph kSmallS{">#####", ">#", ">#####", "    >#", ">#####"};

constexpr char kShades[] = "\xB0\xB1\xB2";
constexpr char kBlock = '\xDB';

// Counts screen columns, not characters: a '>' stands for three, so "># >#" is 9 columns from 5
// characters.
size_t Columns(std::string_view row) {
  size_t n = 0;
  for (char c : row) n += c == '>' ? 3 : 1;
  return n;
}

size_t GlyphColumns(const Glyph& g) {
  size_t widest = 0;
  for (std::string_view row : g) widest = std::max(widest, Columns(row));
  return widest;
}

// One banner row: the glyphs side by side, one blank apart, colour codes
// wherever the kind of stroke changes, no blanks at the end.
std::string BannerRow(const std::vector<Glyph>& word, int row, size_t indent,
                      std::string_view shadeCode, std::string_view blockCode) {
  std::string pattern;
  for (size_t i = 0; i < word.size(); ++i) {
    std::string_view part = word[i][row];
    pattern += part;
    // Fills up to the letter's full width plus one blank. Row 1 of kC has 4 of 9 columns, so 6
    // blanks follow. The last letter gets none, which keeps the row's end free of blanks.
    if (i + 1 < word.size()) pattern += std::string(GlyphColumns(word[i]) - Columns(part) + 1, ' ');
  }
  std::string out(indent, ' ');
  // Starting from a blank makes the first block in a row emit its colour code.
  char last = ' ';
  for (char c : pattern) {
    if (c == '>') out += std::string(shadeCode) + kShades;
    else if (c == '#') out += (last == '#' ? "" : std::string(blockCode)) + kBlock;
    else out += ' ';
    last = c;
  }
  return out;
}

std::vector<std::string> Banner(const std::vector<Glyph>& word, size_t indent,
                                std::string_view shadeCode, std::string_view blockCode) {
  std::vector<std::string> rows;
  for (int r = 0; r < 5; ++r) rows.push_back(BannerRow(word, r, indent, shadeCode, blockCode));
  return rows;
}

}  // namespace

std::vector<std::string> TipBannerFirstBlock() {
  return Banner({kC, kA, kS, kT, kL, kE}, 3, "|4|", "|12|");
}

std::vector<std::string> TipBannerSecondBlock() {
  // The letters take 9 + 1 + 9 + 1 + 8 = 28 columns, which with the indent of 23 makes 51.
  return Banner({kB, kB, kSmallS}, 23, "|1|", "|9|");
}

// Each element is printed as one line. The last two literals have no comma between them, so they
// join into a single line.
std::vector<std::string> TipAdvertText() {
  return {
      "|14|     Have you heard of |12|Castle BBS|14|, Tam? Every warrior in town calls it!",
      "|7|  'Tam, you work far too hard. When you close the shop tonight, dial up",
      "|7|  the Castle. Its sysop keeps forty message bases, a file library older",
      "|7|  than your dagger collection, and six doors where you can battle other",
      "|7|  warriors from all over the land. The callers there are grand company,",
      "|7|  they trade tips on every dungeon, and nobody tries to haggle you down",
      "|7|  on the price of a Power Axe.  Best of all, new members get an hour of",
      "|7|  time every day, and the first week costs not one piece of your gold.'",
      "|7|  Call the Castle any night, at any hour you like:  "
      "|15|(|7|555|15|)|7| 014|15|-|7|2368",
  };
}
