#pragma once
// The host game's backtick colour codes, turned into our colour sequences
// (ANSI callers) or removed (plain callers).
#include <string>
#include <string_view>

#include "term/ColorOutput.h"

void ConvertHostCodes(ColorOutput& output, int16_t ansiMode, std::string& text);

// The text with every code removed, as a plain caller would see it.
std::string WithoutHostCodes(std::string_view text);
