#pragma once
// The advertisement that the caller passes on to Tam as a tip: a banner of
// block letters (shades then full blocks, CP437) and nine lines of text,
// all colour-coded texts.
#include <cstdint>
#include <string>
#include <vector>

// The sysop's own advert in the door's folder: colour-coded lines that
// replace the banner and the text below. Lines past the screen's room are
// not shown.
inline constexpr char TipAdvertFileName[] = "PAWNTIP.TXT";
inline constexpr size_t TipAdvertMaxLines = 21;
inline constexpr int64_t TipAdvertMaxBytes = 16 * 1024;

// Five rows spelling CASTLE: dark red shades, light red blocks.
std::vector<std::string> TipBannerFirstBlock();
// Five rows spelling BBS: dark blue shades, light blue blocks.
std::vector<std::string> TipBannerSecondBlock();
// The heading, seven lines of the friend's word and the number to call.
std::vector<std::string> TipAdvertText();
