#pragma once
// The host game's backtick colour codes, turned into our colour sequences
// (ANSI callers) or removed (plain callers).
#include <string>

#include "term/ColorOutput.h"

void ConvertHostCodes(ColorOutput& output, int16_t ansiMode, std::string& text);
