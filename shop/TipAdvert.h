#pragma once
// The advertisement that the caller passes on to Tam as a tip: a banner of
// block letters (shades then full blocks, CP437) and nine lines of text,
// all colour-coded texts.
#include <string>
#include <vector>

// Five rows spelling CASTLE: dark red shades, light red blocks.
std::vector<std::string> TipBannerFirstBlock();
// Five rows spelling BBS: dark blue shades, light blue blocks.
std::vector<std::string> TipBannerSecondBlock();
// The heading, seven lines of the friend's word and the number to call.
std::vector<std::string> TipAdvertText();
